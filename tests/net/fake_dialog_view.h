// A NetworkDialogView that keeps the controls' states in maps, for the dialog's logic tests.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "platform/ui/network_dialog_view.h"

// Records each call the dialog logic makes into public fields that a test presets and reads back.
// Setters write into maps, vectors and counters, and getters answer from those same fields, so a
// test can set controls, fire the stored actions and then check what the logic showed.
class FakeDialogView : public NetworkDialogView {
 public:
  void SetActions(NetDialogActions a) override { actions = std::move(a); }
  void Show() override { ++shown; }
  // A control that was never set reads as unchecked.
  bool Checked(NetDialogControl c) const override {
    auto it = checked.find(c);
    return it != checked.end() && it->second;
  }
  void SetChecked(NetDialogControl c, bool on) override {
    checked[c] = on;
    // Host and connect act as a radio pair: checking one unchecks the other, while unchecking
    // leaves the other alone.
    if (on && c == NetDialogControl::kHost) checked[NetDialogControl::kConnect] = false;
    if (on && c == NetDialogControl::kConnect) checked[NetDialogControl::kHost] = false;
  }
  // An unset control reads as empty; for example, "abcdef" with maxBytes 3 gives "abc".
  std::string Text(NetDialogControl c, std::size_t maxBytes) const override {
    auto it = texts.find(c);
    return it == texts.end() ? std::string() : it->second.substr(0, maxBytes);
  }
  void SetText(NetDialogControl c, const std::string& text) override { texts[c] = text; }
  void SetReadOnly(NetDialogControl c, bool on) override { readOnly[c] = on; }
  void SetEnabled(NetDialogControl c, bool on) override { enabled[c] = on; }
  void FocusChatInput() override { ++focused; }
  bool ChatInputFocused() const override { return chatFocused; }
  void SetPlayerLines(const std::vector<std::string>& lines) override { players = lines; }
  void SetChatLog(const std::string& text) override { chatLog = text; }
  void ChooseColour(std::uint32_t& colour) override {
    // offeredColour keeps the value passed in, so a test can check what the chooser opened with.
    offeredColour = colour;
    if (chosenColour != 0xFFFFFFFFu) colour = chosenColour;  // else Cancel
  }
  void ShowBox(const std::string& text, const std::string& caption, MessageIcon icon) override {
    // Each box is kept as "caption: text", with its icon at the same index in icons.
    boxes.push_back(caption + ": " + text);
    icons.push_back(icon);
  }

  NetDialogActions actions;
  // Counts of Show and FocusChatInput calls; chatFocused is set only by the test, never by
  // FocusChatInput.
  int shown = 0, focused = 0;
  bool chatFocused = false;
  std::map<NetDialogControl, bool> checked, readOnly, enabled;
  std::map<NetDialogControl, std::string> texts;
  std::vector<std::string> players;
  std::string chatLog;
  std::uint32_t offeredColour = 0, chosenColour = 0xFFFFFFFFu;
  std::vector<std::string> boxes;
  std::vector<MessageIcon> icons;
};
