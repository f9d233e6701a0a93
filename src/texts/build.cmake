# The editor's texts: texts.txt (UTF-8) becomes texts/texts.h, the texts as
# GB2312 byte arrays, converted with iconv at build time.
add_executable(glyphed_textgen "${CMAKE_CURRENT_LIST_DIR}/textgen/textgen.cpp")
set(GLYPHED_TEXTS_DIR "${CMAKE_CURRENT_BINARY_DIR}/generated")
set(GLYPHED_TEXTS_HEADER "${GLYPHED_TEXTS_DIR}/texts/texts.h")
add_custom_command(
  OUTPUT "${GLYPHED_TEXTS_HEADER}"
  COMMAND "${CMAKE_COMMAND}" -E make_directory "${GLYPHED_TEXTS_DIR}/texts"
  COMMAND glyphed_textgen "${CMAKE_CURRENT_LIST_DIR}/texts.txt" "${GLYPHED_TEXTS_HEADER}"
  DEPENDS glyphed_textgen "${CMAKE_CURRENT_LIST_DIR}/texts.txt"
  COMMENT "Converting the editor's texts to GB2312"
  VERBATIM)
list(APPEND GLYPHED_GENERATED_SOURCES "${GLYPHED_TEXTS_HEADER}")
