# The log file reader over arbitrary bytes, then a save of what it loaded.
vantor_fuzz_target(log_file SOURCE ${CMAKE_CURRENT_SOURCE_DIR}/log_file_fuzz.cpp LIBS vantor_model CORPUS log_file)
