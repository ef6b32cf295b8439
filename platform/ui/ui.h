// Every modal box and dialog of the program opens through Ui. Ui counts how deep the program is in
// modal loops; the frame loop makes no frame while the count is above zero, as the user sees a
// frozen scene behind a box.
#pragma once

#include <cstdint>
#include <string>

enum class MessageIcon : std::uint8_t { None, Error, Warning, Information };

class Ui {
 public:
  virtual ~Ui() = default;

  std::uint32_t ModalDepth() const { return modalDepth_; }

  // Holds the modal depth up for its lifetime; wrap every modal loop in one.
  class ModalScope {
   public:
    explicit ModalScope(Ui& ui) : ui_(ui) { ++ui_.modalDepth_; }
    ~ModalScope() { --ui_.modalDepth_; }
    ModalScope(const ModalScope&) = delete;
    ModalScope& operator=(const ModalScope&) = delete;

   private:
    Ui& ui_;
  };

  // A modal message box with an OK button. An empty caption shows "Error", as a box without a
  // caption of its own does.
  void ShowMessage(const std::string& text, const std::string& caption, MessageIcon icon);

 protected:
  // Shows the box; called inside a ModalScope.
  virtual void RunMessageBox(const std::string& text, const std::string& caption, MessageIcon icon) = 0;

 private:
  std::uint32_t modalDepth_ = 0;
};
