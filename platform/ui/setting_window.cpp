// The Setting dialog's Qt window: the "Foggy Level" trackbar of five steps, the fog colour's text with
// its Set button, and OK.
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSlider>

#include "platform/ui/modeless_dialog.h"
#include "platform/ui/setting_dialog_view.h"

namespace {

// The trackbar runs from 0 to kLastStep, five steps in all; with a page step of 1, a click on the
// track moves it by one step.
constexpr int kLastStep = 4;

class SettingWindow : public ModelessDialog, public SettingDialogView {
 public:
  SettingWindow() {
    setWindowTitle("Setting Dialog");
    auto* layout = new QGridLayout(this);
    level_ = new QSlider(Qt::Horizontal, this);
    level_->setObjectName("fogLevel");
    level_->setRange(0, kLastStep);
    level_->setTickInterval(1);
    level_->setTickPosition(QSlider::TicksBelow);
    level_->setPageStep(1);
    // Every value change reaches the listener, whether it comes from dragging, the keys or a click
    // on the track; SetStep mutes this path with a signal blocker.
    connect(level_, &QSlider::valueChanged, this, [this](int step) {
      if (listener_ != nullptr) listener_->StepMoved(step);
    });
    color_ = new QLabel(this);
    color_->setObjectName("fogColor");
    auto* set = new QPushButton("Set", this);
    set->setObjectName("set");
    connect(set, &QPushButton::clicked, this, [this] {
      if (listener_ != nullptr) listener_->SetPressed();
    });
    auto* ok = new QPushButton("OK", this);
    ok->setObjectName("ok");
    // close() takes the same path as the close box, so the listener's MayClose can keep the dialog
    // open either way.
    connect(ok, &QPushButton::clicked, this, [this] { close(); });
    layout->addWidget(new QLabel("Foggy Level", this), 0, 0);
    layout->addWidget(level_, 0, 1, 1, 2);
    layout->addWidget(new QLabel("Fog Color", this), 1, 0);
    layout->addWidget(color_, 1, 1);
    layout->addWidget(set, 1, 2);
    layout->addWidget(ok, 2, 2);
  }

  void SetListener(SettingDialogListener* listener) override { listener_ = listener; }
  // The blocker mutes valueChanged until it goes out of scope, so a step set by the program never
  // comes back as a StepMoved.
  void SetStep(int step) override {
    const QSignalBlocker quiet(level_);
    level_->setValue(step);
  }
  void SetColorText(const std::string& text) override { color_->setText(QString::fromStdString(text)); }
  void Show() override { show(); }
  // Visibility stands for being open, so a hidden window counts as closed.
  bool IsOpen() const override { return isVisible(); }
  QWidget* BoxOwner() override { return this; }

 protected:
  // With no listener there is no one to object, so the window may close.
  bool MayClose() const override { return listener_ == nullptr || listener_->MayClose(); }

 private:
  // Not owned by the window; null until SetListener, and each callback checks for null first.
  SettingDialogListener* listener_ = nullptr;
  QSlider* level_;
  QLabel* color_;
};

}  // namespace

std::unique_ptr<SettingDialogView> NewSettingWindow() { return std::make_unique<SettingWindow>(); }
