# The model file reader over arbitrary bytes: check, build, write back, read again, reset.
vantor_fuzz_target(model_reader SOURCE ${CMAKE_CURRENT_SOURCE_DIR}/model_reader.cpp LIBS vantor_model CORPUS model_reader)
