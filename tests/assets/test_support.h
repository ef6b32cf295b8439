// Shared helpers of the assets tests: the generated files (built once per test program), a reader
// for the text X files that the generator writes, and PNG decoding.
#pragma once

#include "assets/resource_set.h"

#include <png.h>

#include <cctype>
#include <charconv>
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace assets_test {

// The set is built on the first call and kept for the rest of the program. The function-local
// static makes that build run once even if tests reach it from several threads, and every caller
// gets the same vector.
inline const std::vector<assets::ResourceFile>& Generated() {
  static const std::vector<assets::ResourceFile> files = assets::BuildResourceSet();
  return files;
}

// Linear search by exact name: the first match wins if names repeat, and nullptr means the
// generator made no file of that name.
inline const assets::ResourceFile* FindGenerated(std::string_view name) {
  for (const auto& f : Generated())
    if (f.name == name) return &f;
  return nullptr;
}

inline bool EndsWith(std::string_view s, std::string_view suffix) {
  // The size check keeps substr from throwing out_of_range when the suffix is longer than the
  // string; an empty suffix always matches.
  return s.size() >= suffix.size() && s.substr(s.size() - suffix.size()) == suffix;
}

// What the tests read back from an X file: the first mesh with its normals, texture coordinates and
// material list.
struct XMaterial {
  float diffuse[4];
  float power;
  float specular[3];
  float emissive[3];
  std::string texture;
};

// normalIndices holds 3 per face like indices and points into normals; faceMaterials holds one
// index per face into materials.
struct XMesh {
  std::vector<float> positions;  // 3 per vertex
  std::vector<std::uint32_t> indices;  // 3 per face
  std::vector<float> normals;  // 3 per normal
  std::vector<std::uint32_t> normalIndices;
  std::vector<float> uvs;  // 2 per vertex
  std::vector<std::uint32_t> faceMaterials;
  std::vector<XMaterial> materials;
  // Both counts divide by 3, and ReadMesh only ever pushes whole triples, so nothing is dropped.
  std::size_t VertexCount() const { return positions.size() / 3; }
  std::size_t FaceCount() const { return indices.size() / 3; }
};

// Reads the structure of a text X file: separators are skipped, template declarations ignored. It
// reads what our generator writes and throws on anything it does not expect.
class XTextReader {
 public:
  explicit XTextReader(std::string_view text) : text_(text) {
    // The X header for version 3.3 text with 32-bit floats must match exactly. Reading starts
    // right after it, and only a view is kept, so the text must outlive the reader.
    if (text_.substr(0, 16) != "xof 0303txt 0032") throw std::runtime_error("bad X header");
    pos_ = 16;
  }

  XMesh ReadFirstMesh() {
    // Tokens before the first Mesh are skipped one by one, and template blocks are skipped whole.
    // Reaching the end of the text (an empty token) throws.
    for (;;) {
      const std::string token = Next();
      if (token.empty()) throw std::runtime_error("no mesh");
      if (token == "template") {
        SkipBlock();
      } else if (token == "Mesh") {
        // The token after Mesh is dropped as its name, so the Expect("{") that follows needs the
        // mesh to be named.
        Next();  // the mesh's name
        Expect("{");
        return ReadMesh();
      }
    }
  }

 private:
  // Order: vertex count, 3 floats per vertex, the face list, then child blocks in any order until
  // the closing brace; any unknown child throws. For example "4;" is followed by 12 floats.
  XMesh ReadMesh() {
    XMesh mesh;
    const std::uint32_t vertexCount = Count();
    for (std::uint32_t i = 0; i < 3 * vertexCount; ++i) mesh.positions.push_back(Float());
    ReadFaces(mesh.indices);
    for (;;) {
      const std::string token = Next();
      if (token == "}") return mesh;
      if (token == "MeshNormals") {
        Expect("{");
        const std::uint32_t n = Count();
        for (std::uint32_t i = 0; i < 3 * n; ++i) mesh.normals.push_back(Float());
        ReadFaces(mesh.normalIndices);
        Expect("}");
      } else if (token == "MeshTextureCoords") {
        Expect("{");
        const std::uint32_t n = Count();
        for (std::uint32_t i = 0; i < 2 * n; ++i) mesh.uvs.push_back(Float());
        Expect("}");
      } else if (token == "MeshMaterialList") {
        Expect("{");
        // The material count comes before the face count. "1; 2; 0, 0;" then one Material block
        // gives two faces that both use material 0.
        const std::uint32_t materials = Count();
        const std::uint32_t faces = Count();
        for (std::uint32_t i = 0; i < faces; ++i) mesh.faceMaterials.push_back(Count());
        for (std::uint32_t m = 0; m < materials; ++m) mesh.materials.push_back(ReadMaterial());
        Expect("}");
      } else {
        throw std::runtime_error("unexpected " + token);
      }
    }
  }

  XMaterial ReadMaterial() {
    Expect("Material");
    Expect("{");
    // Zero-initialised so texture stays empty when the material has no TextureFilename block.
    XMaterial m{};
    for (float& v : m.diffuse) v = Float();
    m.power = Float();
    for (float& v : m.specular) v = Float();
    for (float& v : m.emissive) v = Float();
    std::string token = Next();
    if (token == "TextureFilename") {
      Expect("{");
      m.texture = Next();
      // Next keeps both quotes on a string token, so they are checked and stripped here.
      if (m.texture.size() < 2 || m.texture.front() != '"' || m.texture.back() != '"')
        throw std::runtime_error("bad texture name");
      m.texture = m.texture.substr(1, m.texture.size() - 2);
      Expect("}");
      token = Next();
    }
    if (token != "}") throw std::runtime_error("material not closed");
    return m;
  }

  void ReadFaces(std::vector<std::uint32_t>& out) {
    const std::uint32_t faces = Count();
    for (std::uint32_t f = 0; f < faces; ++f) {
      // Each face must be "3;" and three indices; a face of any other size throws.
      if (Count() != 3) throw std::runtime_error("face is not a triangle");
      for (int k = 0; k < 3; ++k) out.push_back(Count());
    }
  }

  void SkipBlock() {
    // depth counts braces, so tokens before the first "{" (the template's name) are passed over,
    // and the method returns when the matching "}" closes the outer block, nested blocks included.
    int depth = 0;
    for (;;) {
      const std::string token = Next();
      if (token.empty()) throw std::runtime_error("unclosed block");
      if (token == "{") ++depth;
      if (token == "}" && --depth == 0) return;
    }
  }

  void Expect(std::string_view what) {
    const std::string token = Next();
    if (token != what) throw std::runtime_error("expected " + std::string(what) + ", got " + token);
  }

  std::uint32_t Count() {
    const std::string token = Next();
    std::uint32_t value = 0;
    // The whole token must parse. "3x", "-1" and an empty token throw, and so does a value past
    // the uint32 range (result_out_of_range).
    const auto result = std::from_chars(token.data(), token.data() + token.size(), value);
    if (result.ec != std::errc() || result.ptr != token.data() + token.size())
      throw std::runtime_error("expected a count, got " + token);
    return value;
  }

  float Float() {
    const std::string token = Next();
    float value = 0;
    // Uses from_chars' general float format: "1.5" and "1e-3" parse, while "1.5f" or "+1" throw.
    const auto result = std::from_chars(token.data(), token.data() + token.size(), value);
    if (result.ec != std::errc() || result.ptr != token.data() + token.size())
      throw std::runtime_error("expected a number, got " + token);
    return value;
  }

  // The next token: a brace, a quoted string, a <GUID>, or a run of other characters; ";" and ","
  // separate tokens and are dropped.
  std::string Next() {
    // ";" and "," count as whitespace, so "1.0;2.0;" and "1.0, 2.0" give the same tokens.
    while (pos_ < text_.size() && (std::isspace(static_cast<unsigned char>(text_[pos_])) || text_[pos_] == ';' ||
                                   text_[pos_] == ','))
      ++pos_;
    // The empty string marks the end of the text; callers test for it, or fail through Expect and
    // Count.
    if (pos_ >= text_.size()) return {};
    const std::size_t start = pos_;
    const char c = text_[pos_];
    if (c == '{' || c == '}') {
      ++pos_;
    } else if (c == '"' || c == '<') {
      // A quoted string or <GUID> ends at the first matching closer, with no escapes, and the
      // token keeps both delimiters.
      const std::size_t end = text_.find(c == '"' ? '"' : '>', pos_ + 1);
      if (end == std::string_view::npos) throw std::runtime_error("unclosed string");
      pos_ = end + 1;
    } else {
      // A plain token stops at whitespace, a separator or a brace, so "Mesh{" gives "Mesh" then
      // "{".
      while (pos_ < text_.size() && !std::isspace(static_cast<unsigned char>(text_[pos_])) && text_[pos_] != ';' &&
             text_[pos_] != ',' && text_[pos_] != '{' && text_[pos_] != '}')
        ++pos_;
    }
    return std::string(text_.substr(start, pos_ - start));
  }

  std::string_view text_;
  std::size_t pos_ = 0;
};

inline XMesh ReadGeneratedMesh(std::string_view fileName) {
  const assets::ResourceFile* f = FindGenerated(fileName);
  if (f == nullptr) throw std::runtime_error("not generated: " + std::string(fileName));
  return XTextReader(f->bytes).ReadFirstMesh();
}

struct DecodedPng {
  int width = 0, height = 0;
  std::vector<std::uint8_t> rgba;
  // Rows are packed, 4 bytes per pixel, and byte 3 is alpha. With width 4, pixel (1,2) gives
  // (2*4+1)*4+3 = 39. There is no bounds check.
  std::uint8_t Alpha(int x, int y) const { return rgba[(static_cast<std::size_t>(y) * width + x) * 4 + 3]; }
};

// Uses libpng's simplified API. Any failure gives nullopt; on success every pixel is 8-bit RGBA in
// rows with no padding, since the row stride is 0.
inline std::optional<DecodedPng> DecodePng(const std::string& bytes) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_memory(&image, bytes.data(), bytes.size())) return std::nullopt;
  // begin_read sets format to the file's own layout. It must be set to RGBA here, before
  // PNG_IMAGE_SIZE sizes the buffer and before finish_read converts into it.
  image.format = PNG_FORMAT_RGBA;
  DecodedPng out;
  out.width = static_cast<int>(image.width);
  out.height = static_cast<int>(image.height);
  out.rgba.resize(PNG_IMAGE_SIZE(image));
  if (!png_image_finish_read(&image, nullptr, out.rgba.data(), 0, nullptr)) {
    png_image_free(&image);
    return std::nullopt;
  }
  return out;
}

}  // namespace assets_test
