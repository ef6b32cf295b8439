// Fuzz harness of the SCRIPT-block interpreter: any bytes run as a model's script over a small model
// with two variables and the program's SCRIPT built-in table, against a shell that does nothing. The run
// must end (the statement budget), stay inside the text and keep every PRINT line and error text within
// its bounds.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "model/model_reader.h"
#include "script/script_block_interpreter.h"
#include "script/script_error.h"
#include "script/script_shell.h"
#include "script/script_text_lines.h"

namespace {
// A shell with no window: lines go nowhere, the land is never hit, and nothing loads.
class NullShell final : public ScriptShell {
 public:
  const ScriptInput& Input() const override { return input_; }
  const ScriptFrameInfo& Frame() const override { return frame_; }
  const CcdImage& Ccd() const override { return ccd_; }
  void UpdateCamera() override {}
  bool CameraDirty() const override { return false; }
  void SetCameraDirty(bool) override {}
  std::int32_t ViewMode() const override { return viewMode_; }
  void SetViewMode(std::int32_t mode) override { viewMode_ = mode; }
  void SetViewTarget(std::int32_t) override {}
  float Zoom() const override { return zoom_; }
  void SetZoom(float degrees) override { zoom_ = degrees; }
  float FieldOfView() const override { return 45.0f; }
  void SetFieldOfView(float) override {}
  ScriptView GetScriptView() const override { return {}; }
  void SetScriptView(const ScriptView&) override {}
  void DrawLine3D(const Vector3&, const Vector3&, std::uint32_t) override {}
  void DrawLine2D(float, float, float, float, std::uint32_t) override {}
  void UpdateRegulationMenu() override {}
  float LandRay(const Vector3&, const Vector3&) const override { return kScriptLandRayMiss; }
  bool LandLoaded() const override { return false; }
  std::int32_t LoadLand(const std::filesystem::path&, const std::string&) override { return -1; }
  ScriptFolders Folders() const override { return {}; }
  void PlaceModels(float, float, float) override {}

 private:
  ScriptInput input_;
  ScriptFrameInfo frame_;
  CcdImage ccd_{};
  std::int32_t viewMode_ = 0;
  float zoom_ = 17.18873f;
};

constexpr const char* kModel =
    "Val {\n A(default=0, min=-100, max=100)\n SPEED(default=1)\n}\nKey {\n}\n"
    "Body {\n Core() {\n  N:Chip(power=A) {\n  }\n  E:Wheel(power=SPEED) {\n  }\n }\n}\n";
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static NullShell shell;
  static const bool built = LoadModelText(kModel, false) == kModelOk;
  if (!built) std::abort();
  if (size > kMaxModelScriptLength) return 0;
  g_ModelScriptText.assign(reinterpret_cast<const char*>(data), size);
  const int code = RunModelScript(shell);
  if (code < 0 || code > kScriptTooDeep || code != g_ScriptError.code) std::abort();
  if (g_ScriptErrorPos < 0 || g_ScriptErrorPos > static_cast<int>(size)) std::abort();
  if (std::memchr(g_ScriptError.text.data(), '\0', g_ScriptError.text.size()) == nullptr) std::abort();
  for (const auto& line : g_ScriptTextLines.lines)
    if (std::memchr(line.data(), '\0', line.size()) == nullptr) std::abort();
  return 0;
}
