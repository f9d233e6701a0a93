# Fonts in the programs that use them: the real fontconfig, HarfBuzz,
# fontTools and headless Chromium (Debian's Python, which has fontTools,
# Brotli and Pillow).
add_test(NAME WebFont.SequencesTablesAndBrowser
  COMMAND /usr/bin/python3 "${dir}/real_tools.py" "$<TARGET_FILE:glyphed-tool>"
    "${CMAKE_CURRENT_BINARY_DIR}/webfont_real_tools")
set_tests_properties(WebFont.SequencesTablesAndBrowser PROPERTIES TIMEOUT 300)
add_test(NAME WebFont.InstallIntoAHomeOfItsOwn
  COMMAND /usr/bin/python3 "${dir}/install_test.py" "$<TARGET_FILE:glyphed-tool>"
    "${CMAKE_CURRENT_BINARY_DIR}/webfont_install")
set_tests_properties(WebFont.InstallIntoAHomeOfItsOwn PROPERTIES TIMEOUT 300)
