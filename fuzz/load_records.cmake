# The load channel's records: the path built from any byte stream stays bounded.
vantor_fuzz_target(load_records_fuzz SOURCE ${CMAKE_CURRENT_SOURCE_DIR}/load_records_fuzz.cpp LIBS vantor_platform CORPUS load_records)
