// X-file text of a land crowded side by side: a flat ground square of 200 m (two faces) and `faces`
// triangles of 1/16 m lying 1 cm above it, sixteen to a row, over the square metre whose corner is
// (x0, z0). They all meet that square metre, in no more than three layers.
#pragma once

#include <string>

inline std::string SpreadLand(int faces, double x0, double z0) {
  std::string vertices = " -100;0;-100;, 100;0;-100;, 100;0;100;, -100;0;100;";
  std::string indices = " 3;0,3,2;,\n 3;0,2,1;";
  for (int k = 0; k < faces; ++k) {
    const double x = x0 + (k % 16) / 16.0, z = z0 + (k / 16) / 16.0, s = 1.0 / 16.0;
    const int base = 4 + 3 * k;
    vertices += ",\n " + std::to_string(x) + ";0.01;" + std::to_string(z) + ";, " + std::to_string(x) + ";0.01;" +
                std::to_string(z + s) + ";, " + std::to_string(x + s) + ";0.01;" + std::to_string(z) + ";";
    indices += ",\n 3;" + std::to_string(base) + "," + std::to_string(base + 1) + "," + std::to_string(base + 2) + ";";
  }
  return "xof 0303txt 0032\nMesh Spread {\n " + std::to_string(4 + 3 * faces) + ";\n" + vertices + ";\n " +
         std::to_string(faces + 2) + ";\n" + indices + ";\n}\n";
}
