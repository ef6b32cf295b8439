// A generated picture with the file name it is written under.
#pragma once

#include "assets/image.h"

#include <string>

namespace assets {

struct NamedImage {
  std::string fileName;
  Image image;
};

}  // namespace assets
