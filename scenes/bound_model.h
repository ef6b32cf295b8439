// The text of a model whose chips have many parameters bound to variables: `variables` variables V0,
// V1, ..., and a spine of `spine` chips north of the core, each with chains of `arm` chips to the west
// and east; every chip binds its first `parameters` (1 to 7) joint and chip parameters to variables in
// turn. The SCRIPT binding tests and the script budget cases run on it.
#pragma once

#include <string>

inline std::string BoundModelText(int variables, int spine, int arm, int parameters) {
  static const char* const kNames[] = {"angle", "spring", "damper", "power", "effect", "user1", "user2"};
  std::string text = "Val {\n";
  for (int v = 0; v < variables; ++v) text += " V" + std::to_string(v) + "()\n";
  text += "}\nKey {\n}\nBody {\n Core() {\n";
  int chip = 0;
  auto open = [&](const char* side) {
    std::string s = std::string(side) + ":Chip(";
    for (int k = 0; k < parameters; ++k)
      s += std::string(k ? ", " : "") + kNames[k] + "=V" + std::to_string((chip + k) % variables);
    ++chip;
    return s + ") {\n";
  };
  for (int i = 0; i < spine; ++i) {
    text += open("N");
    for (const char* side : {"W", "E"}) {
      for (int k = 0; k < arm; ++k) text += open(side);
      text += std::string(static_cast<std::size_t>(arm), '}') + "\n";
    }
  }
  return text + std::string(static_cast<std::size_t>(spine), '}') + "\n }\n}\n";
}
