// The Model-Data dialog's Qt window: the summary line, the model text read-only in a fixed font, and
// a Close button.
#include <QFontDatabase>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "platform/ui/model_data_dialog_view.h"
#include "platform/ui/modeless_dialog.h"

namespace {

// Both the Qt dialog and the view the logic talks to; closing comes from ModelessDialog, so a
// closed window is only hidden.
class ModelDataWindow : public ModelessDialog, public ModelDataDialogView {
 public:
  ModelDataWindow() {
    setWindowTitle("Model-Data");
    auto* layout = new QVBoxLayout(this);
    summary_ = new QLabel(this);
    summary_->setObjectName("summary");
    text_ = new QPlainTextEdit(this);
    text_->setObjectName("text");
    text_->setReadOnly(true);
    text_->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    text_->setLineWrapMode(QPlainTextEdit::NoWrap);
    auto* close = new QPushButton("Close", this);
    close->setObjectName("close");
    // Goes through close() so the button takes the same path, and the same MayClose check, as the
    // close box.
    connect(close, &QPushButton::clicked, this, [this] { this->close(); });
    layout->addWidget(summary_);
    layout->addWidget(text_);
    layout->addWidget(close);
    resize(480, 400);
  }

  // Calling it again on an open window replaces both texts in place.
  void Show(const std::string& summary, const std::string& text) override {
    summary_->setText(QString::fromUtf8(summary.c_str()));
    text_->setPlainText(QString::fromUtf8(text.c_str()));
    show();
  }
  // Visibility stands for the open state because closing only hides, so the same window can be
  // shown again.
  bool IsOpen() const override { return isVisible(); }

 private:
  QLabel* summary_;
  QPlainTextEdit* text_;
};

}  // namespace

std::unique_ptr<ModelDataDialogView> NewModelDataWindow() { return std::make_unique<ModelDataWindow>(); }
