// The chat log: a ring of 101 lines of 256 bytes that shows the newest 100. Lines are added on the
// network thread (received chat and pings) and on the main thread (own lines); the dialog reads the
// joined text on the main thread. The ring has its own lock.
#pragma once

#include <cstdint>
#include <ctime>
#include <mutex>
#include <string>
#include <string_view>

class ChatLog {
 public:
  static constexpr int kLineCount = 101;
  static constexpr int kLineSize = 256;  // bytes, the terminating zero included

  // "MM/DD hh:mm:ss name>text\r\n" with the name cut at its last '#', at the local time `when`. The
  // name and the text show on one line (OneLineText); a line longer than a ring entry has its text cut,
  // on a character boundary, so that it still ends with CR LF.
  void AddLine(std::string_view name, std::string_view text, const std::tm& when);
  // The shown lines, oldest first, joined; with `version`, the Version() that goes with them.
  std::string JoinedText(std::uint64_t* version = nullptr) const;
  // Grows by one with every added line, so that a view knows when to redraw.
  std::uint64_t Version() const;

 private:
  mutable std::mutex mutex_;
  char lines_[kLineCount][kLineSize] = {};
  int write_ = 0;
  int start_ = 0;
  std::uint64_t version_ = 0;
};

// The local time now.
std::tm LocalTimeNow();
