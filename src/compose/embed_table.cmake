# cmake -DIN=TABLE -DOUT=SOURCE -P embed_table.cmake: the bytes of TABLE as
# ids_table_text and ids_table_size.
file(READ "${IN}" hex HEX)
string(LENGTH "${hex}" digits)
math(EXPR size "${digits} / 2")
string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${hex}")
string(REGEX REPLACE "(0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,)" "\\1\n" bytes "${bytes}")
get_filename_component(dir "${OUT}" DIRECTORY)
file(MAKE_DIRECTORY "${dir}")
file(WRITE "${OUT}.tmp" "// Made from data/ids.txt at build time.\n#include <cstddef>\n"
     "extern const unsigned char ids_table_text[] = {\n${bytes}0};\n"
     "extern const size_t ids_table_size = ${size};\n")
file(RENAME "${OUT}.tmp" "${OUT}")
