// A started editor without a window: the state with its core and the view's four marker numbers,
// the command rules, and dialogs that answer from queues and record the boxes shown.
#pragma once

#include <deque>
#include <optional>
#include <string>
#include <vector>

#include "editor/editor_commands.h"

namespace vte::test {

class FakeDialogs : public EditorDialogs {
 public:
  std::deque<std::optional<std::string>> files;
  std::deque<std::optional<double>> colors;
  std::deque<std::optional<int>> styles;
  std::vector<std::string> messages;
  std::vector<FileDialogKind> asked;

  std::optional<std::string> ChooseFile(FileDialogKind kind) override {
    asked.push_back(kind);
    return Take(files);
  }
  std::optional<double> ChooseColor(double) override { return Take(colors); }
  std::optional<int> ChooseCodeStyle(int) override { return Take(styles); }
  void ShowMessage(const std::string& text) override { messages.push_back(text); }

 private:
  template <typename T>
  static std::optional<T> Take(std::deque<std::optional<T>>& queue) {
    if (queue.empty()) return std::nullopt;
    std::optional<T> value = queue.front();
    queue.pop_front();
    return value;
  }
};

struct EditorFixture {
  EditorState state;
  FakeDialogs dialogs;
  EditorCommands commands{state, dialogs};

  EditorFixture() {
    state.Start();
    state.chipNum.last = kLastMarkerNumber;  // the view's markers
  }
  // A click on a marker (side 0 east .. 3 north) or on a chip with the current tool.
  bool ClickMarker(int side) { return commands.Pick(kFirstMarkerNumber + side); }
  bool ClickChip(std::int32_t num) { return commands.Pick(num); }
};

}  // namespace vte::test
