// The menu's scenario requests on the scenario's Lua host.
#include "app/menus/scenario_commands.h"

#include "script/lua/lua_scenario_host.h"

bool OpenScenarioFile(const std::filesystem::path& file) {
  const bool read = LoadSystemScriptFile(file) == 0;
  StartScenario();  // a file that was not read restarts the previous text
  return read;
}
