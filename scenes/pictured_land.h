// X-file text of a small land with pictures: a flat ground square of 200 m (two faces) with `piled`
// copies of one triangle of 10 m lying 1 cm above it at (3, -2), and a material for each picture name
// (the first on every face; a mesh loads the pictures of all its materials). Up to 30 copies make a land
// that loads; from 31 on, more faces lie over one another than a land may hold, so the land is refused
// after its pictures have been decoded.
#pragma once

#include <string>
#include <vector>

inline std::string PicturedLand(int piled, const std::vector<std::string>& pictures) {
  const int faces = piled + 2;
  std::string text = "xof 0303txt 0032\nMesh Pictured {\n 7;\n -100;0;-100;, 100;0;-100;, 100;0;100;, -100;0;100;,"
                     " 3;0.01;-2;, 3;0.01;8;, 13;0.01;-2;;\n " + std::to_string(faces) + ";\n 3;0,3,2;,\n 3;0,2,1;";
  for (int i = 0; i < piled; ++i) text += ",\n 3;4,5,6;";
  text += ";\n MeshMaterialList { " + std::to_string(pictures.size()) + "; " + std::to_string(faces) + "; 0";
  for (int i = 1; i < faces; ++i) text += ",0";
  text += ";;\n";
  for (const std::string& picture : pictures) {
    text += "  Material { 1;1;1;1;; 0; 0;0;0;; 0;0;0;; TextureFilename { \"" + picture + "\"; } }\n";
  }
  return text + " }\n}\n";
}
