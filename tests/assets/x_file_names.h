// Every X file of the Resources folder: the mesh table, the sky and the land.
#pragma once

#include <string>
#include <vector>

#include "assets/resource_names.h"

inline std::vector<std::string> XFileNames() {
  std::vector<std::string> names;
  for (auto n : assets::kMeshFileNames) names.emplace_back(n);
  names.emplace_back(assets::kSkyMeshFileName);
  names.emplace_back(assets::kLandFileName);
  return names;
}
