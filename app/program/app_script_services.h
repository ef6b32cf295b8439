// The script services of the running program: ScriptServices over the application object's real state (the
// camera, the device, the land, the folders and what the frame publishes for the scripts). The
// application object owns one; the script hosts are handed it.
#pragma once

#include "script/seam/script_services.h"

class CSimApplication;

class AppScriptServices final : public ScriptServices {
 public:
  explicit AppScriptServices(CSimApplication& app) : app_(app) {}

  const ScriptInput& Input() const override;
  const ScriptFrameInfo& Frame() const override;
  const CcdImage& Ccd() const override;

  void UpdateCamera() override;
  bool CameraDirty() const override;
  void SetCameraDirty(bool dirty) override;
  std::int32_t ViewMode() const override;
  void SetViewMode(std::int32_t mode) override;
  void SetViewTarget(std::int32_t chip) override;
  float Zoom() const override;
  void SetZoom(float degrees) override;
  float FieldOfView() const override;
  void SetFieldOfView(float degrees) override;
  ScriptView GetScriptView() const override;
  void SetScriptView(const ScriptView& view) override;

  // Lines take the pen's 0xRRGGBB and are drawn opaque; nothing happens without a device.
  void DrawLine3D(const Vector3& from, const Vector3& to, std::uint32_t color) override;
  void DrawLine2D(float x1, float y1, float x2, float y2, std::uint32_t color) override;

  void UpdateRegulationMenu() override;

  float LandRay(const Vector3& origin, const Vector3& direction) const override;
  bool LandLoaded() const override;
  ScriptLandLoad LoadLand(const std::filesystem::path& file, const std::string& landPath,
                          std::int64_t maxPicturePixels) override;
  ScriptFolders Folders() const override;

  void PlaceModels(float x, float z, float heading) override;

 private:
  CSimApplication& app_;
  mutable ScriptFrameInfo frame_;
};
