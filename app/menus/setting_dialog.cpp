#include "app/menus/setting_dialog.h"

#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QSlider>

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

float FogLevelOfStep(int step) { return kFogSteps[step < 0 ? 0 : step > kLastStep ? kLastStep : step]; }

int FogStepOfLevel(float level) {
  for (int step = 0; step < kLastStep; ++step) {
    if (level <= kFogSteps[step]) return step;
  }
  return kLastStep;
}

std::string FogColorText(const float color[3]) {
  const unsigned value = (static_cast<unsigned>(ColorByte(color[2])) << 16) |
                         (static_cast<unsigned>(ColorByte(color[1])) << 8) | ColorByte(color[0]);
  char text[16];
  std::snprintf(text, sizeof text, "%06X", value);
  return text;
}

SettingDialog::SettingDialog(Ui& ui, AppSettings& settings) : ui_(ui), settings_(settings) {
  setWindowTitle("Setting Dialog");
  auto* layout = new QGridLayout(this);
  level_ = new QSlider(Qt::Horizontal, this);
  level_->setObjectName("fogLevel");
  level_->setRange(0, kLastStep);
  level_->setTickInterval(1);
  level_->setTickPosition(QSlider::TicksBelow);
  level_->setPageStep(1);
  level_->setValue(FogStepOfLevel(settings_.fogLevel));
  // Only a move of the trackbar changes the level: a level between steps stays until then.
  connect(level_, &QSlider::valueChanged, this, [this](int step) { settings_.fogLevel = FogLevelOfStep(step); });
  color_ = new QLabel(QString::fromStdString(FogColorText(g_FogColor)), this);
  color_->setObjectName("fogColor");
  auto* set = new QPushButton("Set", this);
  set->setObjectName("set");
  connect(set, &QPushButton::clicked, this, [this] { ChooseColor(); });
  auto* ok = new QPushButton("OK", this);
  ok->setObjectName("ok");
  connect(ok, &QPushButton::clicked, this, [this] { close(); });
  canClose = [this] { return !colorDialogOpen_; };
  layout->addWidget(new QLabel("Foggy Level", this), 0, 0);
  layout->addWidget(level_, 0, 1, 1, 2);
  layout->addWidget(new QLabel("Fog Color", this), 1, 0);
  layout->addWidget(color_, 1, 1);
  layout->addWidget(set, 1, 2);
  layout->addWidget(ok, 2, 2);
}

int SettingDialog::Step() const { return level_->value(); }
void SettingDialog::SetStep(int step) { level_->setValue(step); }
std::string SettingDialog::ColorText() const { return color_->text().toStdString(); }

void SettingDialog::ChooseColor() {
  colorDialogOpen_ = true;
  const RgbColor current{ColorByte(g_FogColor[0]), ColorByte(g_FogColor[1]), ColorByte(g_FogColor[2])};
  std::vector<RgbColor> custom(16);
  custom[0] = kDefaultFog;
  custom[1] = current;
  const RgbColor chosen = ui_.ChooseColor(current, custom);
  g_FogColor[0] = chosen.r;
  g_FogColor[1] = chosen.g;
  g_FogColor[2] = chosen.b;
  color_->setText(QString::fromStdString(FogColorText(g_FogColor)));
  colorDialogOpen_ = false;
}
