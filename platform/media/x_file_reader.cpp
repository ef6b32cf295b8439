// Recursive reading of the X file objects that carry meshes. Counts are checked against the bounds and
// indices against what they index before anything uses them; memory grows only with data actually read.
#include "platform/media/x_file_reader.h"

#include <charconv>
#include <cmath>
#include <algorithm>
#include <map>
#include <set>
#include <stdexcept>

#include "platform/media/x_file_tokens.h"

namespace {

// The single error type the reader throws; ReadXFile catches only this type and turns its message
// into the `error` result.
struct XFileError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// Row-major 4x4 product r = a * b: element (row, col) sums a's row times b's column, so a times
// the identity gives a back unchanged.
XMatrix Multiply(const XMatrix& a, const XMatrix& b) {
  XMatrix r{};
  for (int row = 0; row < 4; ++row) {
    for (int col = 0; col < 4; ++col) {
      float sum = 0.0f;
      for (int k = 0; k < 4; ++k) sum += a[row * 4 + k] * b[k * 4 + col];
      r[row * 4 + col] = sum;
    }
  }
  return r;
}

// Holds the state for one pass over the file: a one-token lookahead, the file's top-level
// materials by name, and running totals that are checked against the file-wide bounds as objects
// are read.
class XReader {
 public:
  explicit XReader(XTokenizer& tokens) : tokens_(tokens) {}

  // Top-level loop: template declarations (the name "template" or stray punctuation) are skipped,
  // every other name starts an object at depth 0, and any other token ends the read with an error.
  void ReadFile(std::vector<XMesh>& meshes) {
    for (;;) {
      XToken token = Take();
      if (token.kind == XTokenKind::End) return;
      if (token.kind == XTokenKind::Other || (token.kind == XTokenKind::Name && token.text == "template")) {
        SkipTemplate();
      } else if (token.kind == XTokenKind::Name) {
        ReadObject(token.text, meshes, 0, true);
      } else {
        throw XFileError("expected an object");
      }
    }
  }

 private:
  // Hands back the token that Peek stored, if there is one, before reading a new one, so Peek
  // followed by Take yields the same token once.
  XToken Take() {
    if (hasPeeked_) {
      hasPeeked_ = false;
      return std::move(peeked_);
    }
    XToken token;
    std::string error;
    if (!tokens_.Next(token, error)) throw XFileError(error);
    return token;
  }

  // One token of lookahead; the reference stays valid only until the next Take.
  const XToken& Peek() {
    if (!hasPeeked_) {
      peeked_ = Take();
      hasPeeked_ = true;
    }
    return peeked_;
  }

  void Expect(XTokenKind kind, const char* what) {
    if (Take().kind != kind) throw XFileError(std::string("expected ") + what);
  }

  // In binary files the tokenizer already delivers the float value; in text files the literal is
  // parsed here, and infinities and NaNs are refused in both forms.
  float ReadFloat() {
    XToken token = Take();
    if (token.kind == XTokenKind::Float && tokens_.Binary()) {
      if (!std::isfinite(token.number)) throw XFileError("number out of range");
      return token.number;
    }
    if (token.kind != XTokenKind::Float) throw XFileError("expected a number");
    const char* first = token.text.data();
    const char* last = first + token.text.size();
    // std::from_chars does not accept a leading '+', so it is stepped over; "+1.5" is parsed as
    // "1.5".
    if (first != last && *first == '+') ++first;
    float value = 0.0f;
    const auto [end, status] = std::from_chars(first, last, value);
    // The whole literal must be consumed, so "1.5.2" stops at the second '.' and is rejected; an
    // out-of-range value makes from_chars report an error.
    if (status != std::errc() || end != last || !std::isfinite(value)) throw XFileError("malformed number");
    return value;
  }

  // Counts and indices: binary integers come as Integer tokens, text ones as the Float literal.
  // Parsing into an unsigned 32-bit value rejects "-1", "3.0" (stops at '.') and anything above
  // 4294967295; the result must then not exceed `limit`.
  std::uint32_t ReadCount(std::uint32_t limit, const char* what) {
    XToken token = Take();
    std::uint32_t value = 0;
    if (token.kind == XTokenKind::Integer) {
      value = token.integer;
    } else if (token.kind == XTokenKind::Float && !tokens_.Binary()) {
      const char* first = token.text.data();
      const char* last = first + token.text.size();
      const auto [end, status] = std::from_chars(first, last, value);
      if (status != std::errc() || end != last) throw XFileError(std::string("malformed ") + what);
    } else {
      throw XFileError(std::string("expected ") + what);
    }
    if (value > limit) throw XFileError(std::string(what) + " out of range");
    return value;
  }

  std::array<float, 3> ReadVector() {
    std::array<float, 3> v;
    for (float& f : v) f = ReadFloat();
    return v;
  }

  // Skips an object body whose opening brace was read, with any nesting inside it.
  void SkipBody() {
    // Counts braces until the one that closes the already-open body; for "a { b } }" depth goes 1,
    // 2, 1, 0.
    int depth = 1;
    while (depth > 0) {
      const XTokenKind kind = Take().kind;
      if (kind == XTokenKind::End) throw XFileError("unexpected end of file");
      if (kind == XTokenKind::OpenBrace) ++depth;
      if (kind == XTokenKind::CloseBrace) --depth;
    }
  }

  void SkipTemplate() {
    // Everything before the template's opening brace (its name) is discarded, then the brace is
    // taken and the body skipped with its nesting.
    while (Peek().kind != XTokenKind::OpenBrace) {
      if (Take().kind == XTokenKind::End) throw XFileError("unexpected end of file");
    }
    Take();
    SkipBody();
  }

  // After an object's type name: its optional name and GUID, then the opening brace. Returns the name.
  std::string ReadObjectHead() {
    std::string name;
    if (Peek().kind == XTokenKind::Name) name = Take().text;
    if (Peek().kind == XTokenKind::Guid) Take();
    Expect(XTokenKind::OpenBrace, "'{'");
    return name;
  }

  // A reference "{ name }" (or "{ <guid> }"), after its opening brace. Returns the name.
  std::string ReadReference() {
    std::string name;
    if (Peek().kind == XTokenKind::Name) name = Take().text;
    if (Peek().kind == XTokenKind::Guid) Take();
    Expect(XTokenKind::CloseBrace, "'}'");
    return name;
  }

  void ReadObject(const std::string& type, std::vector<XMesh>& meshes, int depth, bool topLevel) {
    // Bounds recursion through nested frames, so a deeply nested file fails with an error before
    // the stack grows further.
    if (depth >= kMaxXDepth) throw XFileError("objects nested too deeply");
    const std::string name = ReadObjectHead();
    if (type == "Frame") {
      if (++frames_ > kMaxXFrames) throw XFileError("too many frames");
      ReadFrame(meshes, depth);
    } else if (type == "Mesh") {
      if (meshes.size() >= kMaxXMeshes) throw XFileError("too many meshes");
      meshes.push_back(ReadMesh(depth));
      // Positions and corners of all meshes share one running total, so the bound is twice the
      // per-mesh item bound.
      totalItems_ += meshes.back().positions.size() + meshes.back().faceCorners.size();
      if (totalItems_ > 2ull * kMaxXItems) throw XFileError("too many vertices and faces");
      // Each mesh becomes one subset per material, or one without materials.
      subsets_ += std::max<std::size_t>(meshes.back().materials.size(), 1);
      if (subsets_ > kMaxXTotalMaterials) throw XFileError("too many materials");
    } else if (type == "Material" && topLevel) {
      XMaterial material = ReadMaterial(depth);
      CountMaterial(material);
      globalMaterials_[name] = std::move(material);
    } else {
      SkipBody();
    }
  }

  void ReadFrame(std::vector<XMesh>& meshes, int depth) {
    // Meshes from index `first` on were read inside this frame, including those in nested frames,
    // and only they receive this frame's transform.
    const std::size_t first = meshes.size();
    XMatrix transform = kXIdentity;
    for (;;) {
      XToken token = Take();
      if (token.kind == XTokenKind::CloseBrace) break;
      // A reference inside a frame is read and ignored.
      if (token.kind == XTokenKind::OpenBrace) {
        ReadReference();
      } else if (token.kind == XTokenKind::Name && token.text == "FrameTransformMatrix") {
        ReadObjectHead();
        // The 16 floats are stored in file order, the row-vector layout XMatrix uses.
        for (float& f : transform) f = ReadFloat();
        Expect(XTokenKind::CloseBrace, "'}' after the frame transform");
      } else if (token.kind == XTokenKind::Name) {
        ReadObject(token.text, meshes, depth + 1, false);
      } else {
        throw XFileError("unexpected data in a frame");
      }
    }
    // The frame's transform follows those of the frames inside it: v * inner * ... * this frame.
    for (std::size_t i = first; i < meshes.size(); ++i) meshes[i].transform = Multiply(meshes[i].transform, transform);
  }

  XMesh ReadMesh(int depth) {
    XMesh mesh;
    // Vertices are appended one at a time as they are read, so a large count in a short file fails
    // on the missing data instead of reserving memory for the whole count.
    const std::uint32_t vertexCount = ReadCount(kMaxXItems, "vertex count");
    for (std::uint32_t i = 0; i < vertexCount; ++i) mesh.positions.push_back(ReadVector());
    const std::uint32_t faceCount = ReadCount(kMaxXItems, "face count");
    for (std::uint32_t f = 0; f < faceCount; ++f) {
      const std::uint32_t corners = ReadCount(kMaxXItems, "corner count");
      if (corners < 3) throw XFileError("a face with fewer than three corners");
      // The running corner total of this mesh is checked before any of the face's corners are
      // stored.
      if (mesh.faceCorners.size() + corners > kMaxXItems) throw XFileError("too many face corners");
      mesh.faceSizes.push_back(corners);
      for (std::uint32_t c = 0; c < corners; ++c) {
        const std::uint32_t index = ReadCount(kMaxXItems, "vertex index");
        // Indices are checked against the declared vertex count, which all vertices have already
        // been read for.
        if (index >= vertexCount) throw XFileError("vertex index out of range");
        mesh.faceCorners.push_back(index);
      }
    }
    // Child objects follow the face list; any other named child is read past its head and skipped
    // with its nesting.
    for (;;) {
      XToken token = Take();
      if (token.kind == XTokenKind::CloseBrace) break;
      if (token.kind == XTokenKind::OpenBrace) {
        ReadReference();
      } else if (token.kind != XTokenKind::Name) {
        throw XFileError("unexpected data in a mesh");
      } else if (token.text == "MeshNormals") {
        ReadObjectHead();
        ReadNormals(mesh);
      } else if (token.text == "MeshTextureCoords") {
        ReadObjectHead();
        ReadTexCoords(mesh);
      } else if (token.text == "MeshMaterialList") {
        ReadObjectHead();
        ReadMaterialList(mesh, depth + 1);
      } else {
        ReadObjectHead();
        SkipBody();
      }
    }
    return mesh;
  }

  void ReadNormals(XMesh& mesh) {
    const std::uint32_t normalCount = ReadCount(kMaxXItems, "normal count");
    // Clearing lets a second MeshNormals object replace the first instead of adding to it.
    mesh.normals.clear();
    for (std::uint32_t i = 0; i < normalCount; ++i) mesh.normals.push_back(ReadVector());
    const std::uint32_t faceCount = ReadCount(kMaxXItems, "normal face count");
    // The normal faces must match the faces one for one, corner count by corner count, so
    // normalCorners ends up the same length as faceCorners and corner i of each list belongs to
    // the same face corner.
    if (faceCount != mesh.faceSizes.size()) throw XFileError("normal faces do not match the faces");
    mesh.normalCorners.clear();
    for (std::uint32_t f = 0; f < faceCount; ++f) {
      if (ReadCount(kMaxXItems, "corner count") != mesh.faceSizes[f]) {
        throw XFileError("normal face corners do not match the face");
      }
      for (std::uint32_t c = 0; c < mesh.faceSizes[f]; ++c) {
        const std::uint32_t index = ReadCount(kMaxXItems, "normal index");
        if (index >= normalCount) throw XFileError("normal index out of range");
        mesh.normalCorners.push_back(index);
      }
    }
    Expect(XTokenKind::CloseBrace, "'}' after the normals");
  }

  void ReadTexCoords(XMesh& mesh) {
    const std::uint32_t count = ReadCount(kMaxXItems, "texture coordinate count");
    // Texture coordinates are per vertex, so their count must equal the number of positions.
    if (count != mesh.positions.size()) throw XFileError("texture coordinates do not match the vertices");
    mesh.texCoords.clear();
    for (std::uint32_t i = 0; i < count; ++i) {
      const float u = ReadFloat();
      mesh.texCoords.push_back({u, ReadFloat()});
    }
    Expect(XTokenKind::CloseBrace, "'}' after the texture coordinates");
  }

  void ReadMaterialList(XMesh& mesh, int depth) {
    // Material count is bounded per mesh; the index count may differ from the face count.
    const std::uint32_t materialCount = ReadCount(kMaxXMaterials, "material count");
    const std::uint32_t indexCount = ReadCount(kMaxXItems, "material index count");
    mesh.hasMaterialList = true;
    mesh.faceMaterials.clear();
    mesh.materials.clear();
    for (std::uint32_t i = 0; i < indexCount; ++i) {
      const std::uint32_t index = ReadCount(kMaxXItems, "material index");
      if (index >= materialCount) throw XFileError("material index out of range");
      // Every index is range-checked, but only the first faceSizes.size() indices are kept; when
      // the list has fewer indices than faces, faceMaterials stays shorter.
      if (i < mesh.faceSizes.size()) mesh.faceMaterials.push_back(index);
    }
    for (;;) {
      XToken token = Take();
      if (token.kind == XTokenKind::CloseBrace) break;
      if (token.kind == XTokenKind::OpenBrace) {
        // A reference must name a top-level material already read; its copy is counted again
        // against the file totals.
        const auto found = globalMaterials_.find(ReadReference());
        if (found == globalMaterials_.end()) throw XFileError("reference to an unknown material");
        CountMaterial(found->second);
        mesh.materials.push_back(found->second);
      } else if (token.kind == XTokenKind::Name && token.text == "Material") {
        ReadObjectHead();
        mesh.materials.push_back(ReadMaterial(depth + 1));
        CountMaterial(mesh.materials.back());
      } else if (token.kind == XTokenKind::Name) {
        ReadObjectHead();
        SkipBody();
      } else {
        throw XFileError("unexpected data in a material list");
      }
      // Checked after each child, so a list that holds more materials than it declares fails as
      // soon as the count is exceeded.
      if (mesh.materials.size() > materialCount) throw XFileError("more materials than the list counts");
    }
    if (mesh.materials.size() < materialCount) throw XFileError("fewer materials than the list counts");
  }

  XMaterial ReadMaterial(int depth) {
    // Material bodies nest inside material lists and meshes, so depth is checked here as well as
    // in ReadObject.
    if (depth >= kMaxXDepth) throw XFileError("objects nested too deeply");
    XMaterial material;
    // Fixed layout: four diffuse floats (r, g, b, a), the power, three specular and three emissive
    // floats, then any child objects.
    for (float& f : material.diffuse) f = ReadFloat();
    material.power = ReadFloat();
    material.specular = ReadVector();
    material.emissive = ReadVector();
    for (;;) {
      XToken token = Take();
      if (token.kind == XTokenKind::CloseBrace) break;
      if (token.kind == XTokenKind::OpenBrace) {
        ReadReference();
      } else if (token.kind == XTokenKind::Name && (token.text == "TextureFilename" || token.text == "TextureFileName")) {
        ReadObjectHead();
        XToken file = Take();
        if (file.kind != XTokenKind::String) throw XFileError("expected a texture file name");
        material.textureFile = std::move(file.text);
        Expect(XTokenKind::CloseBrace, "'}' after the texture file name");
      } else if (token.kind == XTokenKind::Name) {
        ReadObjectHead();
        SkipBody();
      } else {
        throw XFileError("unexpected data in a material");
      }
    }
    return material;
  }

  // Counts a material against the file's totals, and its texture name against the names' bound.
  void CountMaterial(const XMaterial& material) {
    // Each stored or referenced material adds to one total, so repeated references to one global
    // material also count.
    if (++materials_ > kMaxXTotalMaterials) throw XFileError("too many materials");
    // Only distinct non-empty texture names count; inserting a name already in the set leaves its
    // size unchanged.
    if (!material.textureFile.empty() && textureNames_.size() < kMaxXTextureNames + 1) {
      textureNames_.insert(material.textureFile);
      if (textureNames_.size() > kMaxXTextureNames) throw XFileError("too many texture names");
    }
  }

  XTokenizer& tokens_;
  XToken peeked_;
  bool hasPeeked_ = false;
  // Top-level materials by name, for references from mesh material lists.
  std::map<std::string, XMaterial> globalMaterials_;
  // Positions plus face corners over all meshes.
  std::uint64_t totalItems_ = 0;
  std::uint64_t frames_ = 0;
  std::uint64_t materials_ = 0;
  // Per mesh, the larger of its material count and 1.
  std::uint64_t subsets_ = 0;
  std::set<std::string> textureNames_;
};

}  // namespace

// Any partly read meshes are cleared on failure, so the caller receives either every mesh or none.
bool ReadXFile(std::span<const std::uint8_t> bytes, std::vector<XMesh>& meshes, std::string& error) {
  meshes.clear();
  // The file's size is checked before tokenizing, which together with the per-object totals keeps
  // time and memory bounded.
  if (bytes.size() > kMaxXFileBytes) {
    error = "X file too large";
    return false;
  }
  XTokenizer tokens;
  if (!tokens.Open(bytes, error)) return false;
  try {
    XReader reader(tokens);
    reader.ReadFile(meshes);
  } catch (const XFileError& e) {
    error = e.what();
    meshes.clear();
    return false;
  }
  return true;
}
