# The land built from an X file: collision mesh, surface values and the ray test.
vantor_fuzz_target(land_fuzz SOURCE ${CMAKE_CURRENT_SOURCE_DIR}/land_fuzz.cpp LIBS vantor_app_scene CORPUS land)
