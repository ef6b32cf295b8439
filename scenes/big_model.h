// The text of a flat model of 511 chips, the most a model file holds (the world's 512th slot is for
// chips added by a scenario): a spine of 29 chips north of the core, each with chains of 8 to the west
// and east, and a tail of 17 to the south. The frame benchmark and the picture test of a full model
// draw it.
#pragma once

#include <string>

inline std::string BigModelText() {
  std::string text = "Val {\n}\nKey {\n}\nBody {\n Core() {\n";
  auto chain = [](const char* side, int length, const char* color) {
    std::string s;
    for (int i = 0; i < length; ++i) s += std::string(side) + ":Chip(color=" + color + ") {\n";
    for (int i = 0; i < length; ++i) s += "}\n";
    return s;
  };
  std::string spine;
  for (int i = 0; i < 29; ++i) {
    spine += "N:Chip(color=#3060C0) {\n" + chain("W", 8, "#C06030") + chain("E", 8, "#30C060");
  }
  for (int i = 0; i < 29; ++i) spine += "}\n";
  text += spine + chain("S", 17, "#C0C0C0") + " }\n}\n";
  return text;
}
