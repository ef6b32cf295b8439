/*
 * Shows a fixed-size modal dialog that lets the user pick output style 1 or 2. The choice is made
 * with two radio buttons, each beside a boxed monospace picture of the brace layout it gives. OK
 * accepts and Cancel rejects, and after exec the caller reads Style.
 */
#include "editor/ui/options_dialog.h"

#include <QFont>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>

#include "platform/ui/form_window.h"

namespace vte {

namespace {

// The picture of a layout: the Body block's head as the style writes it.
QLabel* LayoutPicture(QWidget* parent, const char* text) {
  auto* picture = new QLabel(QString::fromUtf8(text), parent);
  QFont mono("DejaVu Sans Mono");
  mono.setPointSize(8);
  picture->setFont(mono);
  picture->setFrameShape(QFrame::Box);
  // Top-left alignment keeps the tab-indented lines of the picture in place.
  picture->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  picture->setStyleSheet("background: white; color: black; padding: 2px;");
  return picture;
}

}  // namespace

OptionsDialog::OptionsDialog(int style, QWidget* parent) : QDialog(parent) {
  setWindowTitle(QString::fromUtf8("オプション"));
  // The hint flags leave only a title and a close button, so the dialog cannot be resized.
  setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                 Qt::MSWindowsFixedSizeDialogHint);
  setFixedSize(TwipsRect(0, 0, 5264, 2960).size());
  auto* frame = new QGroupBox(QString::fromUtf8("出力スタイル"), this);
  frame->setGeometry(TwipsRect(120, 60, 3600, 2700));
  // Both radio buttons share the group box as parent, so Qt makes them exclusive: checking one
  // unchecks the other.
  option1_ = new QRadioButton(frame);
  option2_ = new QRadioButton(frame);
  option1_->setGeometry(TwipsRect(120, 700, 300, 300));
  option2_->setGeometry(TwipsRect(1860, 700, 300, 300));
  // Style 1 keeps each opening brace on the line of its head; style 2, pictured next, puts each on
  // its own line.
  LayoutPicture(frame, "Body {\n\tCore(){\n\t}\n}")->setGeometry(TwipsRect(420, 360, 1320, 1200));
  LayoutPicture(frame, "Body\n{\n\tCore()\n\t{\n\t}\n}")->setGeometry(TwipsRect(2160, 360, 1320, 1500));
  option1_->setChecked(style != 2);
  option2_->setChecked(style == 2);
  auto* ok = new QPushButton("OK", this);
  auto* cancel = new QPushButton(QString::fromUtf8("キャンセル"), this);
  ok->setObjectName("Command1");
  cancel->setObjectName("Command2");
  ok->setGeometry(TwipsRect(3900, 180, 1200, 420));
  cancel->setGeometry(TwipsRect(3900, 720, 1200, 420));
  ok->setDefault(true);
  connect(ok, &QPushButton::clicked, this, &QDialog::accept);
  connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
}

// Reports 2 only while the second button is checked; any other case gives 1.
int OptionsDialog::Style() const { return option2_->isChecked() ? 2 : 1; }

}  // namespace vte
