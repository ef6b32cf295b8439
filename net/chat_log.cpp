// The chat ring.
#include "net/chat_log.h"

#include <cstdio>
#include <cstring>

#include "net/net_player.h"
#include "net/shown_text.h"

void ChatLog::AddLine(std::string_view name, std::string_view text, const std::tm& when) {
  const std::string shortName = OneLineText(SplitPlayerName(name).name);
  char head[64];
  // Each field is taken modulo 100, so each prints as two digits for the usual non-negative
  // values, and the head is 15 bytes.
  std::snprintf(head, sizeof head, "%02d/%02d %02d:%02d:%02d ", (when.tm_mon + 1) % 100, when.tm_mday % 100,
                when.tm_hour % 100, when.tm_min % 100, when.tm_sec % 100);
  // Room for the head, the name, '>', the text and CR LF in 255 bytes; the name and then the text
  // give way.
  constexpr std::size_t kRoom = kLineSize - 1;
  std::string line = head;
  // The name gets what remains after the head, less 3 bytes held back for '>' and CR LF; with the
  // 15-byte head that is 255 − 15 − 3 = 237 bytes.
  line.append(CutUtf8(shortName, kRoom - line.size() - 3));
  line += '>';
  // The text gets what remains less CR LF, so the line plus its zero never exceeds a 256-byte
  // entry.
  const std::size_t textRoom = kRoom - line.size() - 2;
  line.append(CutUtf8(OneLineText(text), textRoom));
  line += "\r\n";

  std::lock_guard<std::mutex> guard(mutex_);
  std::memcpy(lines_[write_], line.data(), line.size());
  lines_[write_][line.size()] = 0;
  write_ = (write_ + 1) % kLineCount;
  // Once the ring is full, start_ sits just after write_. For example, the 101st line wraps write_
  // to 0 and moves start_ to 1, so one entry is always left empty and at most 100 lines show.
  if (write_ <= start_) start_ = (write_ + 1) % kLineCount;
  lines_[write_][0] = 0;
  ++version_;
}

std::string ChatLog::JoinedText(std::uint64_t* version) const {
  std::lock_guard<std::mutex> guard(mutex_);
  if (version != nullptr) *version = version_;
  std::string text;
  // Walks from start_ up to, but not including, write_, wrapping at 101.
  for (int i = start_; i != write_; i = (i + 1) % kLineCount) text += lines_[i];
  return text;
}

std::uint64_t ChatLog::Version() const {
  std::lock_guard<std::mutex> guard(mutex_);
  return version_;
}

std::tm LocalTimeNow() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  // localtime_r fills a tm that the caller owns, so calls from the network and main threads share
  // no static result.
  localtime_r(&now, &local);
  return local;
}
