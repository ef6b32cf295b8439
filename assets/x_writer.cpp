// Text X file output. Arrays follow the format's separators: elements end with "," and the last one
// with ";" (a structure's own fields end with ";" as well).
#include "assets/x_writer.h"

#include <charconv>
#include <cmath>

namespace assets {
namespace {

// The standard templates of the format that our files use, with the format's own identifiers.
constexpr const char* kTemplates = R"(template Header {
 <3D82AB43-62DA-11cf-AB39-0020AF71E433>
 WORD major;
 WORD minor;
 DWORD flags;
}

template Vector {
 <3D82AB5E-62DA-11cf-AB39-0020AF71E433>
 FLOAT x;
 FLOAT y;
 FLOAT z;
}

template Coords2d {
 <F6F23F44-7686-11cf-8F52-0040333594A3>
 FLOAT u;
 FLOAT v;
}

template Matrix4x4 {
 <F6F23F45-7686-11cf-8F52-0040333594A3>
 array FLOAT matrix[16];
}

template ColorRGBA {
 <35FF44E0-6C7C-11cf-8F52-0040333594A3>
 FLOAT red;
 FLOAT green;
 FLOAT blue;
 FLOAT alpha;
}

template ColorRGB {
 <D3E16E81-7835-11cf-8F52-0040333594A3>
 FLOAT red;
 FLOAT green;
 FLOAT blue;
}

template TextureFilename {
 <A42790E1-7810-11cf-8F52-0040333594A3>
 STRING filename;
}

template Material {
 <3D82AB4D-62DA-11cf-AB39-0020AF71E433>
 ColorRGBA faceColor;
 FLOAT power;
 ColorRGB specularColor;
 ColorRGB emissiveColor;
 [...]
}

template MeshFace {
 <3D82AB5F-62DA-11cf-AB39-0020AF71E433>
 DWORD nFaceVertexIndices;
 array DWORD faceVertexIndices[nFaceVertexIndices];
}

template MeshTextureCoords {
 <F6F23F40-7686-11cf-8F52-0040333594A3>
 DWORD nTextureCoords;
 array Coords2d textureCoords[nTextureCoords];
}

template MeshMaterialList {
 <F6F23F42-7686-11cf-8F52-0040333594A3>
 DWORD nMaterials;
 DWORD nFaceIndexes;
 array DWORD faceIndexes[nFaceIndexes];
 [Material]
}

template MeshNormals {
 <F6F23F43-7686-11cf-8F52-0040333594A3>
 DWORD nNormals;
 array Vector normals[nNormals];
 DWORD nFaceNormals;
 array MeshFace faceNormals[nFaceNormals];
}

template Mesh {
 <3D82AB44-62DA-11cf-AB39-0020AF71E433>
 DWORD nVertices;
 array Vector vertices[nVertices];
 DWORD nFaces;
 array MeshFace faces[nFaces];
 [...]
}

template FrameTransformMatrix {
 <F6F23F41-7686-11cf-8F52-0040333594A3>
 Matrix4x4 frameMatrix;
}

template Frame {
 <3D82AB46-62DA-11cf-AB39-0020AF71E433>
 [...]
}
)";

void AppendUnsigned(std::string& out, std::uint64_t value) {
  // A uint64 needs at most 20 digits, so the 24-char buffer always holds it.
  char buffer[24];
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
  out.append(buffer, result.ptr);
}

void AppendVector(std::string& out, Vec3 v) {
  // Each component ends with ';' as a structure field; the caller adds the array separator or the
  // structure's own closing ';'.
  out += FormatNumber(v.x);
  out += ';';
  out += FormatNumber(v.y);
  out += ';';
  out += FormatNumber(v.z);
  out += ';';
}

// "," between the elements of an array, ";" after the last.
void EndElement(std::string& out, std::size_t i, std::size_t count) { out += i + 1 < count ? ",\n" : ";\n"; }

// The count and the faces as "3;a,b,c;" elements, so the last face ends ";;". The same list serves
// as the face-normal indices, since normals are stored one per vertex.
void AppendFaces(std::string& out, const Mesh& mesh) {
  AppendUnsigned(out, mesh.faces.size());
  out += ";\n";
  for (std::size_t i = 0; i < mesh.faces.size(); ++i) {
    const MeshFace& f = mesh.faces[i];
    out += "  3;";
    AppendUnsigned(out, f.index[0]);
    out += ',';
    AppendUnsigned(out, f.index[1]);
    out += ',';
    AppendUnsigned(out, f.index[2]);
    out += ';';
    EndElement(out, i, mesh.faces.size());
  }
}

void AppendMaterial(std::string& out, const MeshMaterial& m) {
  out += "  Material {\n   ";
  // faceColor ends ";;": one ';' for the alpha field and one for the ColorRGBA structure itself.
  out += FormatNumber(m.diffuse.r) + ';' + FormatNumber(m.diffuse.g) + ';' + FormatNumber(m.diffuse.b) + ';' +
         FormatNumber(m.diffuse.a) + ";;\n   ";
  out += FormatNumber(m.power) + ";\n   ";
  // The specular and emissive Vec3s are written as ColorRGB, with an extra ';' closing each
  // structure.
  AppendVector(out, m.specular);
  out += ";\n   ";
  AppendVector(out, m.emissive);
  out += ";\n";
  // The TextureFilename child is written only when the material has a texture.
  if (!m.texture.empty()) out += "   TextureFilename {\n    \"" + m.texture + "\";\n   }\n";
  out += "  }\n";
}

}  // namespace

std::string FormatNumber(float value) {
  // NaN and infinities are written as 0, so the file stays parseable.
  if (!std::isfinite(value)) value = 0;
  char buffer[64];
  // Fixed notation of even the largest float (39 digits plus 7) fits in the 64-char buffer.
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, 6);
  std::string text(buffer, result.ptr);
  // Small negatives such as -0.0000001 round to "-0.000000", which is written as plain zero.
  if (text == "-0.000000") text = "0.000000";
  return text;
}

std::string WriteXFile(const Mesh& mesh) {
  std::string out = "xof 0303txt 0032\n";
  out += kTemplates;
  out += "\nHeader {\n 1;\n 0;\n 1;\n}\n\n";
  // The frame is named after the mesh with "Frame" appended, so the two names differ.
  out += "Frame " + mesh.name + "Frame {\n";
  // An identity transform: 16 elements with ',' separators and a final ";;" closing the array and
  // the Matrix4x4.
  out += " FrameTransformMatrix {\n  1.000000,0.000000,0.000000,0.000000,\n  0.000000,1.000000,0.000000,0.000000,\n"
         "  0.000000,0.000000,1.000000,0.000000,\n  0.000000,0.000000,0.000000,1.000000;;\n }\n\n";
  out += " Mesh " + mesh.name + " {\n  ";
  AppendUnsigned(out, mesh.vertices.size());
  out += ";\n";
  for (std::size_t i = 0; i < mesh.vertices.size(); ++i) {
    out += "  ";
    AppendVector(out, mesh.vertices[i].position);
    EndElement(out, i, mesh.vertices.size());
  }
  out += "  ";
  AppendFaces(out, mesh);

  // Normals are indexed like the vertices, so their count is the vertex count and the face list is
  // repeated as the face normals.
  out += "\n  MeshNormals {\n  ";
  AppendUnsigned(out, mesh.vertices.size());
  out += ";\n";
  for (std::size_t i = 0; i < mesh.vertices.size(); ++i) {
    out += "  ";
    AppendVector(out, mesh.vertices[i].normal);
    EndElement(out, i, mesh.vertices.size());
  }
  out += "  ";
  AppendFaces(out, mesh);
  out += "  }\n";

  out += "\n  MeshTextureCoords {\n  ";
  AppendUnsigned(out, mesh.vertices.size());
  out += ";\n";
  for (std::size_t i = 0; i < mesh.vertices.size(); ++i) {
    out += "  " + FormatNumber(mesh.vertices[i].u) + ';' + FormatNumber(mesh.vertices[i].v) + ';';
    EndElement(out, i, mesh.vertices.size());
  }
  out += "  }\n";

  out += "\n  MeshMaterialList {\n  ";
  AppendUnsigned(out, mesh.materials.size());
  out += ";\n  ";
  AppendUnsigned(out, mesh.faces.size());
  out += ";\n";
  // Each face's material is written as an index into the materials appended just after the list.
  for (std::size_t i = 0; i < mesh.faces.size(); ++i) {
    out += "  ";
    AppendUnsigned(out, static_cast<std::uint64_t>(mesh.faces[i].material));
    EndElement(out, i, mesh.faces.size());
  }
  for (const MeshMaterial& m : mesh.materials) AppendMaterial(out, m);
  // These braces close the material list, then the mesh, then the frame.
  out += "  }\n }\n}\n";
  return out;
}

}  // namespace assets
