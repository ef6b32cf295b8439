// The options dialog (オプション): the export's output style, 1 or 2, each beside a picture of the
// layout it gives.
#pragma once

#include <QDialog>

class QRadioButton;

namespace vte {

class OptionsDialog : public QDialog {
  Q_OBJECT

 public:
  // Style 1 or 2 selects its button; any other value leaves style 1 selected.
  OptionsDialog(int style, QWidget* parent);
  // The style selected.
  int Style() const;

  QRadioButton* Option1() const { return option1_; }

 private:
  QRadioButton* option1_;
  QRadioButton* option2_;
};

}  // namespace vte
