# Installs the build into a temporary prefix and checks every installed file
# (programs, manual pages, bash completion, desktop entry, icon, metainfo).
add_test(NAME Install.EveryFileIntoATemporaryPrefix
         COMMAND /usr/bin/python3 "${CMAKE_CURRENT_LIST_DIR}/check_install.py"
                 "${PROJECT_BINARY_DIR}" "${PROJECT_VERSION}")
set_tests_properties(Install.EveryFileIntoATemporaryPrefix PROPERTIES TIMEOUT 300)
