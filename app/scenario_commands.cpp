// Until the scenario's script host is part of the program a scenario file changes nothing.
#include "app/scenario_commands.h"

#include <system_error>

bool OpenScenarioFile(const std::filesystem::path& file) {
  std::error_code error;
  return std::filesystem::is_regular_file(file, error);
}
