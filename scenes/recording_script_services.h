// A ScriptServices for tests: plain fields stand for the application's state, and every call that does something
// is recorded as one line of text, so a test compares what a built-in asked of the application.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

#include "script/seam/script_services.h"

// Each setter stores its value in the public field that the matching getter returns, then appends
// one line to calls. Getters append nothing, with LandRay as the one exception.
class RecordingScriptServices : public ScriptServices {
 public:
  const ScriptInput& Input() const override { return input; }
  const ScriptFrameInfo& Frame() const override { return frame; }
  const CcdImage& Ccd() const override { return ccd; }

  // Nothing is changed here; only the call is recorded.
  void UpdateCamera() override { calls.push_back("UpdateCamera"); }
  bool CameraDirty() const override { return cameraDirty; }
  void SetCameraDirty(bool dirty) override {
    cameraDirty = dirty;
    // The flag is written as 1 or 0.
    calls.push_back(dirty ? "SetCameraDirty 1" : "SetCameraDirty 0");
  }
  std::int32_t ViewMode() const override { return viewMode; }
  void SetViewMode(std::int32_t mode) override {
    viewMode = mode;
    calls.push_back("SetViewMode " + std::to_string(mode));
  }
  void SetViewTarget(std::int32_t chip) override {
    viewTarget = chip;
    calls.push_back("SetViewTarget " + std::to_string(chip));
  }
  float Zoom() const override { return zoom; }
  void SetZoom(float degrees) override {
    zoom = degrees;
    // Values pass through Number, so %g's six significant digits log 17.18873 as 17.1887.
    calls.push_back("SetZoom " + Number(degrees));
  }
  float FieldOfView() const override { return fieldOfView; }
  void SetFieldOfView(float degrees) override {
    fieldOfView = degrees;
    calls.push_back("SetFieldOfView " + Number(degrees));
  }
  ScriptView GetScriptView() const override { return scriptView; }
  void SetScriptView(const ScriptView& view) override {
    scriptView = view;
    calls.push_back("SetScriptView " + Point(view.eye) + " " + Point(view.target) + " " + Point(view.up));
  }

  void DrawLine3D(const Vector3& from, const Vector3& to, std::uint32_t color) override {
    calls.push_back("DrawLine3D " + Point(from) + " " + Point(to) + " " + Hex(color));
  }
  void DrawLine2D(float x1, float y1, float x2, float y2, std::uint32_t color) override {
    calls.push_back("DrawLine2D " + Number(x1) + "," + Number(y1) + " " + Number(x2) + "," + Number(y2) + " " +
                    Hex(color));
  }

  void UpdateRegulationMenu() override { calls.push_back("UpdateRegulationMenu"); }

  float LandRay(const Vector3& origin, const Vector3& direction) const override {
    // calls is mutable so that this const query can still log. The distance returned is whatever
    // landRayDistance holds.
    calls.push_back("LandRay " + Point(origin) + " " + Point(direction));
    return landRayDistance;
  }
  bool LandLoaded() const override { return landLoaded; }
  ScriptLandLoad LoadLand(const std::filesystem::path& file, const std::string& landPath,
                          std::int64_t maxPicturePixels) override {
    // maxPicturePixels is stored, not logged. The result pairs loadLandResult with 0.
    calls.push_back("LoadLand " + file.string() + " " + landPath);
    loadLandPicturePixels = maxPicturePixels;
    return {loadLandResult, 0};
  }
  ScriptFolders Folders() const override { return folders; }

  void PlaceModels(float x, float z, float heading) override {
    calls.push_back("PlaceModels " + Number(x) + "," + Number(z) + " " + Number(heading));
  }

  // Floats widen to double before printing, and %g drops trailing zeros, so 45.0 prints as 45.
  static std::string Number(double v) {
    char text[64];
    std::snprintf(text, sizeof text, "%g", v);
    return text;
  }
  static std::string Point(const Vector3& v) {
    return "(" + Number(v.x) + "," + Number(v.y) + "," + Number(v.z) + ")";
  }
  static std::string Hex(std::uint32_t v) {
    char text[16];
    // Prints six upper-case hex digits, zero padded, so 0xFF becomes 0000FF. Larger values print
    // all their digits, which fit the 16-byte buffer.
    std::snprintf(text, sizeof text, "%06X", v);
    return text;
  }

  ScriptInput input;
  ScriptFrameInfo frame;
  CcdImage ccd{};
  bool cameraDirty = false;
  std::int32_t viewMode = 0;
  std::int32_t viewTarget = 0;
  float zoom = 17.18873f;
  float fieldOfView = 45.0f;
  ScriptView scriptView;
  float landRayDistance = kScriptLandRayMiss;
  bool landLoaded = false;
  std::int32_t loadLandResult = 0;
  // Stays -1 until the first LoadLand.
  std::int64_t loadLandPicturePixels = -1;  // the share of the last LoadLand
  ScriptFolders folders;
  // Holds one line per recorded call, in call order; nothing in this class clears it.
  mutable std::vector<std::string> calls;
};
