# The font tests: a GoogleTest binary like every folder's, and the quality
# script that compiles the fixture glyphs with fontmake and renders them with
# FreeType (Debian's Python, which has freetype-py, Pillow, ufoLib2 and
# defcon).
file(GLOB font_test_sources CONFIGURE_DEPENDS "${dir}/*.cpp")
add_executable(test_font ${font_test_sources})
target_link_libraries(test_font PRIVATE glyphed_lib GTest::gtest_main)
target_include_directories(test_font PRIVATE "${CMAKE_CURRENT_SOURCE_DIR}")
target_compile_definitions(test_font PRIVATE
  GLYPHED_SOURCE_DIR="${PROJECT_SOURCE_DIR}"
  GLYPHED_TOOL_BIN="$<TARGET_FILE_DIR:glyphed_lib>/glyphed-tool")
add_dependencies(test_font glyphed-tool)
gtest_discover_tests(test_font DISCOVERY_TIMEOUT 60 PROPERTIES TIMEOUT 600)

file(GLOB font_quality_glyphs "${PROJECT_SOURCE_DIR}/tests/golden/glyphs/*.dm")
add_test(NAME FontQuality.FixtureGlyphsCompiledAndRendered
  COMMAND /usr/bin/python3 "${dir}/font_quality.py" "$<TARGET_FILE:glyphed-tool>"
    "${CMAKE_CURRENT_BINARY_DIR}/font_quality" ${font_quality_glyphs}
    "${PROJECT_SOURCE_DIR}/examples/busy.dm")
set_tests_properties(FontQuality.FixtureGlyphsCompiledAndRendered PROPERTIES TIMEOUT 300)
