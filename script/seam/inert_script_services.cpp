/*
 * Supplies a ScriptServices that does nothing. Input, frame values and the on-board picture read
 * as zero, land rays miss, land loads fail, and line, camera-update and menu calls are ignored.
 * View mode, zoom, field of view and the script view are stored, so they read back as set.
 */
#include "script/seam/inert_script_services.h"

namespace {

class InertServices final : public ScriptServices {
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
  float FieldOfView() const override { return fieldOfView_; }
  void SetFieldOfView(float degrees) override { fieldOfView_ = degrees; }
  ScriptView GetScriptView() const override { return view_; }
  void SetScriptView(const ScriptView& view) override { view_ = view; }
  void DrawLine3D(const Vector3&, const Vector3&, std::uint32_t) override {}
  void DrawLine2D(float, float, float, float, std::uint32_t) override {}
  void UpdateRegulationMenu() override {}
  float LandRay(const Vector3&, const Vector3&) const override { return kScriptLandRayMiss; }
  bool LandLoaded() const override { return false; }
  // Code 1 is non-zero, so the load reports failure, and no picture pixels are charged to the
  // script.
  ScriptLandLoad LoadLand(const std::filesystem::path&, const std::string&, std::int64_t) override { return {1, 0}; }
  ScriptFolders Folders() const override { return {}; }
  void PlaceModels(float, float, float) override {}

 private:
  ScriptInput input_;
  ScriptFrameInfo frame_;
  CcdImage ccd_{};
  std::int32_t viewMode_ = 0;
  float zoom_ = 17.18873f;
  float fieldOfView_ = 45.0f;
  ScriptView view_;
};

}  // namespace

ScriptServices& InertScriptServices() {
  // A function-local static is built on its first call. This lets ScriptState's constructor take
  // it while g_Script is being built, whatever order the files' statics are initialised in.
  static InertServices services;
  return services;
}
