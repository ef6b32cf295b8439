// Every modal box and dialog of the program opens through Ui. Ui counts how deep the program is in
// modal loops; the frame loop makes no frame while the count is above zero, as the user sees a
// frozen scene behind a box.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

class QWidget;

enum class MessageIcon : std::uint8_t { None, Error, Warning, Information };

// A file dialog: its title, its filters as pairs of description and patterns ("*.txt;*.vtd"), the
// extensions added to a name typed without one ("txt;VTD": the first is used) and the folder it opens in.
struct FileDialogRequest {
  std::string title;
  std::vector<std::pair<std::string, std::string>> filters;
  std::string defaultExtension;
  std::filesystem::path folder;
  bool save = false;  // a Save dialog: the file need not exist yet, its folder must
};

// A colour as red, green and blue bytes.
struct RgbColor {
  std::uint8_t r = 0, g = 0, b = 0;
  bool operator==(const RgbColor&) const = default;
};

// How the device shows its frames: in a window or at the desktop's size, and with how many samples a
// pixel (0: one), of those offered.
struct DeviceChoice {
  bool windowed = true;
  int samples = 0;
  std::vector<int> offeredSamples{};
};

class Ui {
 public:
  virtual ~Ui() = default;

  std::uint32_t ModalDepth() const { return modalDepth_; }
  // The window that owns the boxes and choosers outside an OwnerScope: the main window while it
  // exists, null after it. Boxes that are only recorded have no owner.
  virtual void SetOwner(QWidget*) {}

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

  // While one lives, the boxes and choosers that open are owned by `window` (a dialog that opens them,
  // so that they show above it and give the keyboard back to it) instead of the main window. The
  // innermost scope counts; a null window leaves the main window as owner.
  class OwnerScope {
   public:
    OwnerScope(Ui& ui, QWidget* window) : ui_(ui), before_(ui.scopedOwner_) { ui_.scopedOwner_ = window; }
    ~OwnerScope() { ui_.scopedOwner_ = before_; }
    OwnerScope(const OwnerScope&) = delete;
    OwnerScope& operator=(const OwnerScope&) = delete;

   private:
    Ui& ui_;
    QWidget* before_;
  };

  // A modal message box with an OK button. An empty caption shows "Error", as a box without a
  // caption of its own does.
  void ShowMessage(const std::string& text, const std::string& caption, MessageIcon icon);

  // A modal file dialog; the chosen file, or nothing when the user cancels.
  std::optional<std::filesystem::path> ChooseFile(const FileDialogRequest& request);
  // A modal colour chooser starting at `initial`, with up to 16 custom colours; the chosen colour, or
  // `initial` when the user cancels.
  RgbColor ChooseColor(RgbColor initial, const std::vector<RgbColor>& custom);
  // The modal device dialog; false when the user cancels (the choice is then as it was).
  bool ChooseDevice(DeviceChoice& choice);

 protected:
  // The owner an OwnerScope set, or null.
  QWidget* ScopedOwner() const { return scopedOwner_; }
  // Each runs inside a ModalScope.
  virtual void RunMessageBox(const std::string& text, const std::string& caption, MessageIcon icon) = 0;
  virtual std::optional<std::filesystem::path> RunFileDialog(const FileDialogRequest&) { return std::nullopt; }
  virtual std::optional<RgbColor> RunColorDialog(RgbColor, const std::vector<RgbColor>&) { return std::nullopt; }
  virtual bool RunDeviceDialog(DeviceChoice&) { return false; }

 private:
  std::uint32_t modalDepth_ = 0;
  QWidget* scopedOwner_ = nullptr;
};

// The name typed into a file dialog with the default extension added when it has none.
std::filesystem::path WithDefaultExtension(const std::filesystem::path& file, const std::string& defaultExtension);
