# The X-file mesh reader (text and binary forms), without textures.
vantor_fuzz_target(x_file_fuzz SOURCE ${CMAKE_CURRENT_SOURCE_DIR}/x_file_fuzz.cpp LIBS vantor_platform CORPUS x_file)
