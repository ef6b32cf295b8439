// A bounded run over the worst X files and model files we know of, each at the size limit: every one
// must be read or refused within 2 s and 512 MB. Each case is written into a scratch folder, then loaded
// in a child process of its own so that its peak memory is its own. Prints one row per case.
//   build/bench/x_reader_worst_cases [scratch folder]
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "model/model_error.h"
#include "model/model_reader.h"
#include "platform/media/mesh_file.h"
#include "platform/media/x_file_reader.h"

namespace fs = std::filesystem;

namespace {

const std::string kTriangle = "Mesh { 3; 0.0;0.0;0.0;, 1.0;0.0;0.0;, 0.0;1.0;0.0;; 1; 3;0,1,2;;";

// Fills the file up to just under the size limit with one mesh of many vertices and one face.
std::string Padded(std::string text) {
  const std::string vertex = "0.0;0.0;0.0;,";
  const std::size_t room = kMaxXFileBytes - text.size() - 1000;
  const std::size_t count = room / vertex.size();
  text += "Mesh { " + std::to_string(count) + ";";
  text.reserve(text.size() + room + 100);
  for (std::size_t i = 0; i < count; ++i) text += vertex;
  text.back() = ';';
  text += "; 1; 3;0,1,2;; }\n";
  return text;
}

// As many meshes as the material total allows, each naming kMaxXMaterials materials with the picture
// `texture` (a different name per material, up to the names' bound, when `distinct`), then padding.
std::string MaterialFile(const std::string& texture, bool distinct) {
  std::string text = "xof 0303txt 0032\n";
  std::uint32_t name = 0;
  for (std::uint32_t m = 0; m + kMaxXMaterials <= kMaxXTotalMaterials - kMaxXMaterials; m += kMaxXMaterials) {
    text += kTriangle + " MeshMaterialList { " + std::to_string(kMaxXMaterials) + "; 1; 0;;";
    for (std::uint32_t i = 0; i < kMaxXMaterials; ++i) {
      const std::string file = texture.empty() ? std::string()
                               : distinct     ? std::to_string(name++ % kMaxXTextureNames) + texture
                                              : texture;
      text += " Material { 1.0;1.0;1.0;1.0;; 0.0; 0.0;0.0;0.0;; 0.0;0.0;0.0;;";
      if (!file.empty()) text += " TextureFilename { \"" + file + "\"; }";
      text += " }";
    }
    text += " } }\n";
  }
  return Padded(text);
}

// Frames nested as deep as allowed, each scaling by 10, around one mesh: 10^62 leaves the float range.
std::string OverflowingFrames() {
  std::string text = "xof 0303txt 0032\n";
  for (int i = 0; i < kMaxXDepth - 2; ++i) text += "Frame { FrameTransformMatrix { 10,0,0,0, 0,10,0,0, 0,0,10,0, 0,0,0,1;; }\n";
  text += kTriangle + " }\n";
  for (int i = 0; i < kMaxXDepth - 2; ++i) text += "}\n";
  return Padded(text);
}

// As many one-triangle meshes as allowed, each in a frame of its own, then padding.
std::string ManyMeshes() {
  std::string text = "xof 0303txt 0032\n";
  for (std::uint32_t i = 0; i + 1 < kMaxXMeshes; ++i) text += "Frame { " + kTriangle + " } }\n";
  return Padded(text);
}

struct Case {
  const char* name;
  std::function<std::string()> make;
  bool model = false;  // a model file for the model reader, not an X file
};

void Write(const fs::path& path, const std::string& text) { std::ofstream(path, std::ios::binary) << text; }

}  // namespace

int main(int argc, char** argv) {
  const fs::path folder = argc > 1 ? fs::path(argv[1]) : fs::temp_directory_path() / "vantor_reader_worst";
  fs::create_directories(folder);
  for (int i = 0; i < 100; ++i) Write(folder / ("picture" + std::to_string(i) + ".png"), "x");
  const Case cases[] = {
      {"one missing picture named by every material", [] { return MaterialFile("missing.png", false); }},
      {"4,096 different missing pictures", [] { return MaterialFile(".png", true); }},
      {"all the materials allowed, no pictures", [] { return MaterialFile("", false); }},
      {"nested frames past the float range", OverflowingFrames},
      {"one-triangle meshes", ManyMeshes},
      {"model file one byte over the limit", [] { return std::string(kMaxModelFileBytes + 1, ' '); }, true},
  };
  std::printf("| case | file MB | result | seconds | peak MB |\n|---|---|---|---|---|\n");
  for (const Case& c : cases) {
    const fs::path path = folder / (c.model ? "case.txt" : "case.x");
    const std::string text = c.make();
    Write(path, text);
    int pipeFds[2];
    if (pipe(pipeFds) != 0) return 1;
    const auto start = std::chrono::steady_clock::now();
    const pid_t child = fork();
    if (child == 0) {
      close(pipeFds[0]);
      std::string result;
      if (c.model) {
        const int code = LoadModelFile(path.c_str(), true);
        result = code == kModelOk ? "read" : "refused: " + GetModelErrorText(code, 0);
      } else {
        CMeshFile mesh("case", g_ProgramPictures);
        std::string error;
        result = mesh.Load(folder, path.filename().string(), error)
                     ? "read, " + std::to_string(mesh.Data().materials.size()) + " materials"
                     : "refused: " + error;
      }
      if (write(pipeFds[1], result.data(), result.size()) < 0) _exit(2);
      _exit(0);
    }
    close(pipeFds[1]);
    char buffer[512];
    const ssize_t n = read(pipeFds[0], buffer, sizeof buffer - 1);
    close(pipeFds[0]);
    int status = 0;
    rusage usage{};
    wait4(child, &status, 0, &usage);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::string result = n > 0 ? std::string(buffer, static_cast<std::size_t>(n)) : "no answer";
    while (!result.empty() && result.back() == ' ') result.pop_back();
    std::printf("| %s | %.1f | %s | %.2f | %.0f |\n", c.name, text.size() / 1048576.0, result.c_str(), seconds,
                usage.ru_maxrss / 1024.0);
    fs::remove(path);
  }
  fs::remove_all(folder);
  return 0;
}
