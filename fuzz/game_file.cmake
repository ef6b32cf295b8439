# The game file reader over arbitrary bytes.
vantor_fuzz_target(game_file SOURCE ${CMAKE_CURRENT_SOURCE_DIR}/game_file_fuzz.cpp LIBS vantor_model CORPUS game_file)
