// vantor_assets: writes the simulator's Resources folder and an empty Data folder into the program's
// folder. Usage: vantor_assets <program folder> [<start model file>]
#include "assets/resource_set.h"

#include <exception>
#include <iostream>

int main(int argc, char** argv) {
  if (argc < 2 || argc > 3) {
    std::cerr << "usage: vantor_assets <program folder> [<start model file>]\n";
    return 2;
  }
  try {
    const int written = assets::WriteResourceFolders(argv[1], argc == 3 ? argv[2] : "");
    std::cout << "vantor_assets: " << written << " file(s) updated in " << argv[1] << "/Resources\n";
  } catch (const std::exception& e) {
    std::cerr << "vantor_assets: " << e.what() << '\n';
    return 1;
  }
  return 0;
}
