# The table of description sequences (data/ids.txt) is built into the
# programs as a byte array, so the tool needs no data file at run time.
set(GLYPHED_IDS_TABLE "${PROJECT_SOURCE_DIR}/data/ids.txt")
set(GLYPHED_IDS_SOURCE "${CMAKE_CURRENT_BINARY_DIR}/generated/compose/ids_table_data.cpp")
add_custom_command(
  OUTPUT "${GLYPHED_IDS_SOURCE}"
  COMMAND "${CMAKE_COMMAND}" "-DIN=${GLYPHED_IDS_TABLE}" "-DOUT=${GLYPHED_IDS_SOURCE}" -P
          "${CMAKE_CURRENT_LIST_DIR}/embed_table.cmake"
  DEPENDS "${GLYPHED_IDS_TABLE}" "${CMAKE_CURRENT_LIST_DIR}/embed_table.cmake"
  COMMENT "Building the table of description sequences in"
  VERBATIM)
list(APPEND GLYPHED_GENERATED_SOURCES "${GLYPHED_IDS_SOURCE}")
