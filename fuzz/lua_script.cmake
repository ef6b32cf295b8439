# Script text of any bytes through both Lua hosts: as a model's LUA block and as a scenario.
vantor_fuzz_target(lua_script SOURCE ${CMAKE_CURRENT_SOURCE_DIR}/lua_script_fuzz.cpp LIBS vantor_script CORPUS lua_script)
