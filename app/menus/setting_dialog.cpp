/*
 * Converts between fog distances and the five trackbar steps and formats the fog colour as hex
 * text. It also acts as the Setting window's listener: Open makes and fills a view and records the
 * ui and settings that the callbacks use later, a trackbar move writes the distance, and Set runs
 * the colour box.
 */
#include "app/menus/setting_dialog.h"

#include <cstdint>
#include <cstdio>
#include <vector>

#include "app/scene/camera.h"
#include "base/float_to_int.h"
#include "platform/settings/app_settings.h"
#include "platform/ui/ui.h"

namespace {

constexpr float kFogSteps[] = {300.0f, 600.0f, 1200.0f, 2400.0f, 4800.0f};
constexpr int kLastStep = 4;
const RgbColor kDefaultFog{200, 230, 255};

std::uint8_t ColorByte(float value) { return static_cast<std::uint8_t>(FloatToInt(value) & 0xFF); }

}  // namespace

// Out-of-range steps are clamped: -1 gives 300 and 9 gives 4800.
float FogLevelOfStep(int step) { return kFogSteps[step < 0 ? 0 : step > kLastStep ? kLastStep : step]; }

int FogStepOfLevel(float level) {
  // A level of 700 stops at step 2 (1200), and anything above 2400 falls through to step 4.
  for (int step = 0; step < kLastStep; ++step) {
    if (level <= kFogSteps[step]) return step;
  }
  return kLastStep;
}

std::string FogColorText(const float color[3]) {
  // Channel 2 takes the top byte, so 200, 230, 255 packs to 0xFFE6C8.
  const unsigned value = (static_cast<unsigned>(ColorByte(color[2])) << 16) |
                         (static_cast<unsigned>(ColorByte(color[1])) << 8) | ColorByte(color[0]);
  char text[16];
  std::snprintf(text, sizeof text, "%06X", value);
  return text;
}

void SettingDialog::Open(Ui& ui, AppSettings& settings) {
  if (IsOpen()) return;
  ui_ = &ui;
  settings_ = &settings;
  view_ = makeView_();
  view_->SetListener(this);
  view_->SetStep(FogStepOfLevel(settings.fogLevel));
  view_->SetColorText(FogColorText(g_Camera.fogColor));
  view_->Show();
}

void SettingDialog::StepMoved(int step) { settings_->fogLevel = FogLevelOfStep(step); }

void SettingDialog::SetPressed() {
  // While this is set, MayClose refuses to close the window.
  colorDialogOpen_ = true;
  const RgbColor current{ColorByte(g_Camera.fogColor[0]), ColorByte(g_Camera.fogColor[1]), ColorByte(g_Camera.fogColor[2])};
  std::vector<RgbColor> custom(16);
  custom[0] = kDefaultFog;
  custom[1] = current;
  RgbColor chosen;
  {
    const Ui::OwnerScope owner(*ui_, view_->BoxOwner());
    chosen = ui_->ChooseColor(current, custom);
  }
  g_Camera.fogColor[0] = chosen.r;
  g_Camera.fogColor[1] = chosen.g;
  g_Camera.fogColor[2] = chosen.b;
  view_->SetColorText(FogColorText(g_Camera.fogColor));
  colorDialogOpen_ = false;
}
