# The character service's glyphs are converted from GNU Unifont at build time.
add_executable(glyphed_fontgen "${CMAKE_CURRENT_LIST_DIR}/fontgen/fontgen.cpp")
set(GLYPHED_FONT_SOURCE "${CMAKE_CURRENT_BINARY_DIR}/unifont_glyphs.cpp")
add_custom_command(
  OUTPUT "${GLYPHED_FONT_SOURCE}"
  COMMAND glyphed_fontgen "${UNIFONT_HEX}" "${GLYPHED_FONT_SOURCE}"
  DEPENDS glyphed_fontgen "${UNIFONT_HEX}"
  COMMENT "Converting GNU Unifont glyphs for GB2312"
  VERBATIM)
list(APPEND GLYPHED_GENERATED_SOURCES "${GLYPHED_FONT_SOURCE}")
