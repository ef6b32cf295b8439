// A Ui that shows no message boxes; the texts and captions it was asked to show are kept for the test
// to read.
#pragma once

#include <string>
#include <vector>

#include "platform/ui/ui.h"

class QuietUi : public Ui {
 public:
  std::vector<std::string> texts;
  std::vector<std::string> captions;

 protected:
  void RunMessageBox(const std::string& text, const std::string& caption, MessageIcon) override {
    texts.push_back(text);
    captions.push_back(caption);
  }
};
