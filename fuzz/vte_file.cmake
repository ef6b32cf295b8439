# The editor file reader over arbitrary bytes: read, write back, read again, export.
vantor_fuzz_target(vte_file SOURCE ${CMAKE_CURRENT_SOURCE_DIR}/vte_file_fuzz.cpp LIBS vantor_editor_core CORPUS vte_file)
