# The PNG and JPEG decoders.
vantor_fuzz_target(image_fuzz SOURCE ${CMAKE_CURRENT_SOURCE_DIR}/image_fuzz.cpp LIBS vantor_platform CORPUS image)
