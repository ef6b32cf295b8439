# The SCRIPT-block interpreter over arbitrary script text.
vantor_fuzz_target(script_block SOURCE ${CMAKE_CURRENT_SOURCE_DIR}/script_block_fuzz.cpp LIBS vantor_script CORPUS script_block)
