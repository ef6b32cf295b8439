#include "script/lua/lua_pattern_match.h"

#include <lua.hpp>

#include <cctype>
#include <cstring>

#include "script/lua/lua_state.h"

// Errors leave these functions by longjmp (Lua's error handling): nothing here may own a resource or
// have a destructor.

namespace {

// Steps gathered before they are handed to the budget in one go.
constexpr std::int64_t kStepBatch = 1024;
// Bytes compared or read for one step.
constexpr std::int64_t kBytesPerStep = 32;

// The messages of malformed items, in the order of the index they keep.
constexpr const char* kMalformedMessages[] = {
    "malformed pattern (ends with '%')",
    "malformed pattern (missing ']')",
    "missing '[' after '%f' in pattern",
    "unbalanced pattern",
};
enum MalformedIndex : unsigned char { kEndsWithPercent, kMissingBracket, kMissingFrontierSet, kUnbalanced };

bool IsClassByte(int c, unsigned char letter) {
  bool result = false;
  switch (std::tolower(letter)) {
    case 'a': result = std::isalpha(c) != 0; break;
    case 'c': result = std::iscntrl(c) != 0; break;
    case 'd': result = std::isdigit(c) != 0; break;
    case 'l': result = std::islower(c) != 0; break;
    case 'p': result = std::ispunct(c) != 0; break;
    case 's': result = std::isspace(c) != 0; break;
    case 'u': result = std::isupper(c) != 0; break;
    case 'w': result = std::isalnum(c) != 0; break;
    case 'x': result = std::isxdigit(c) != 0; break;
    case 'z': result = c == 0; break;
    default: return c == letter;  // an escaped byte stands for itself
  }
  return std::isupper(letter) ? !result : result;
}

// Whether the byte is in the set whose elements are text[begin, end): %x classes, ranges a-z and single
// bytes. A '-' that has no byte before the closing bracket after it is a byte of its own.
bool IsSetByte(int c, const char* text, std::size_t begin, std::size_t end, bool negated) {
  std::size_t i = begin;
  while (i < end) {
    const auto here = static_cast<unsigned char>(text[i]);
    if (here == '%') {
      if (IsClassByte(c, static_cast<unsigned char>(text[i + 1]))) return !negated;
      i += 2;
    } else if (text[i + 1] == '-' && i + 2 < end) {
      if (here <= c && c <= static_cast<unsigned char>(text[i + 2])) return !negated;
      i += 3;
    } else {
      if (here == c) return !negated;
      ++i;
    }
  }
  return negated;
}

void Step(PatternMatch& match, std::int64_t steps) {
  match.unchargedSteps += steps;
  if (match.unchargedSteps >= kStepBatch) SettlePatternSteps(match);
}

// A step for each byte of the set's text, which is read for every byte tested.
bool SetHas(PatternMatch& match, const PatternItem& item, int c) {
  Step(match, 1 + item.setEnd - item.setBegin);
  return IsSetByte(c, match.program->text, item.setBegin, item.setEnd, item.negated);
}

// Whether the byte at s (inside the subject) matches a single item.
bool Matches(PatternMatch& match, const PatternItem& item, const char* s) {
  const auto c = static_cast<unsigned char>(*s);
  switch (item.kind) {
    case PatternClass::kAny: return true;
    case PatternClass::kLiteral: return c == item.first;
    case PatternClass::kEscape: return IsClassByte(c, item.first);
    case PatternClass::kSet: return SetHas(match, item, c);
  }
  return false;
}

bool MatchesHere(PatternMatch& match, const PatternItem& item, const char* s) {
  Step(match, 1);
  return s < match.subjectEnd && Matches(match, item, s);
}

[[noreturn]] void Fail(PatternMatch& match, const char* message) {
  luaL_error(match.state, "%s", message);
  __builtin_unreachable();
}

const char* MatchFrom(PatternMatch& match, const char* s, const PatternItem* item);

// Enters one nested attempt of the rest of the pattern.
const char* Nested(PatternMatch& match, const char* s, const PatternItem* item) {
  if (match.depth >= kPatternMaxDepth) Fail(match, "pattern too complex");
  ++match.depth;
  const char* end = MatchFrom(match, s, item);
  --match.depth;
  return end;
}

// '*' (and '+' after its first byte): as many bytes as match, then fewer until the rest matches.
const char* MatchMost(PatternMatch& match, const char* s, const PatternItem* item) {
  std::ptrdiff_t count = 0;
  while (MatchesHere(match, *item, s + count)) ++count;
  for (; count >= 0; --count) {
    if (const char* end = Nested(match, s + count, item + 1)) return end;
  }
  return nullptr;
}

// '-': as few bytes as let the rest match.
const char* MatchFewest(PatternMatch& match, const char* s, const PatternItem* item) {
  for (;;) {
    if (const char* end = Nested(match, s, item + 1)) return end;
    if (!MatchesHere(match, *item, s)) return nullptr;
    ++s;
  }
}

// An item with '*', '+' or '-' (the others are matched in MatchFrom's loop).
const char* MatchRepeated(PatternMatch& match, const char* s, const PatternItem* item) {
  switch (item->repeat) {
    case PatternRepeat::kMost: return MatchMost(match, s, item);
    case PatternRepeat::kOneOrMost:
      return MatchesHere(match, *item, s) ? MatchMost(match, s + 1, item) : nullptr;
    case PatternRepeat::kFewest: return MatchFewest(match, s, item);
    case PatternRepeat::kOnce:
    case PatternRepeat::kOptional: break;
  }
  return nullptr;
}

const char* StartCapture(PatternMatch& match, const char* s, const PatternItem* item, std::ptrdiff_t mark) {
  if (match.level >= kPatternMaxCaptures) Fail(match, "too many captures");
  match.captures[match.level] = {s, mark};
  ++match.level;
  const char* end = Nested(match, s, item + 1);
  if (end == nullptr) --match.level;
  return end;
}

const char* CloseCapture(PatternMatch& match, const char* s, const PatternItem* item) {
  int open = match.level - 1;
  while (open >= 0 && match.captures[open].length != kCaptureOpen) --open;
  if (open < 0) Fail(match, "invalid pattern capture");
  match.captures[open].length = s - match.captures[open].start;
  const char* end = Nested(match, s, item + 1);
  if (end == nullptr) match.captures[open].length = kCaptureOpen;
  return end;
}

// %bxy: from an x to the y that balances it, or null.
const char* MatchBalance(PatternMatch& match, const char* s, const PatternItem& item) {
  Step(match, 1);
  if (s >= match.subjectEnd || static_cast<unsigned char>(*s) != item.first) return nullptr;
  int open = 1;
  for (const char* at = s + 1; at < match.subjectEnd; ++at) {
    Step(match, 1);
    const auto c = static_cast<unsigned char>(*at);
    if (c == item.second) {
      if (--open == 0) return at + 1;
    } else if (c == item.first) {
      ++open;
    }
  }
  return nullptr;
}

// %f[set]: the byte before s is not in the set and the byte at s is (a zero byte stands for the bytes
// before the subject's start and after its end).
bool AtFrontier(PatternMatch& match, const char* s, const PatternItem& item) {
  const int before = s == match.subject ? 0 : static_cast<unsigned char>(s[-1]);
  const int here = s < match.subjectEnd ? static_cast<unsigned char>(*s) : 0;
  return !SetHas(match, item, before) && SetHas(match, item, here);
}

// %1 to %9: the text of a closed capture again, or null.
const char* MatchBackReference(PatternMatch& match, const char* s, const PatternItem& item) {
  const int index = item.first - '1';
  if (index < 0 || index >= match.level || match.captures[index].length == kCaptureOpen) {
    Fail(match, "invalid capture index");
  }
  const PatternCapture& capture = match.captures[index];
  if (capture.length == kCapturePosition) return nullptr;  // a position has no text to find again
  Step(match, 1 + capture.length / kBytesPerStep);
  if (match.subjectEnd - s < capture.length) return nullptr;
  if (std::memcmp(capture.start, s, static_cast<std::size_t>(capture.length)) != 0) return nullptr;
  return s + capture.length;
}

const char* MatchFrom(PatternMatch& match, const char* s, const PatternItem* item) {
  for (;;) {
    Step(match, 1);
    switch (item->op) {
      case PatternOp::kEnd: return s;
      case PatternOp::kEndAnchor: return s == match.subjectEnd ? s : nullptr;
      case PatternOp::kSingle:
        if (item->repeat == PatternRepeat::kOptional) {
          // With the byte first; without it the loop goes on with the next item.
          if (MatchesHere(match, *item, s)) {
            if (const char* end = Nested(match, s + 1, item + 1)) return end;
          }
          break;
        }
        if (item->repeat != PatternRepeat::kOnce) return MatchRepeated(match, s, item);
        if (!MatchesHere(match, *item, s)) return nullptr;
        ++s;
        break;
      case PatternOp::kOpenCapture: return StartCapture(match, s, item, kCaptureOpen);
      case PatternOp::kPositionCapture: return StartCapture(match, s, item, kCapturePosition);
      case PatternOp::kCloseCapture: return CloseCapture(match, s, item);
      case PatternOp::kBalance:
        s = MatchBalance(match, s, *item);
        if (s == nullptr) return nullptr;
        break;
      case PatternOp::kFrontier:
        if (!AtFrontier(match, s, *item)) return nullptr;
        break;
      case PatternOp::kBackReference:
        s = MatchBackReference(match, s, *item);
        if (s == nullptr) return nullptr;
        break;
      case PatternOp::kMalformed: Fail(match, kMalformedMessages[item->first]);
    }
    ++item;
  }
}

// Makes the item the malformed one of the message; returns 0, the end of the list.
std::size_t Malformed(PatternItem& item, MalformedIndex message) {
  item = {.op = PatternOp::kMalformed, .first = message};
  return 0;
}

// Reads the class that starts at text[at] ('.', a byte, %x or a set) into the item; returns the index
// after it, or 0 with a malformed item when the class is not closed.
std::size_t ReadClass(const char* text, std::size_t length, std::size_t at, PatternItem& item) {
  const char c = text[at];
  if (c == '%') {
    if (at + 1 >= length) return Malformed(item, kEndsWithPercent);
    item.kind = PatternClass::kEscape;
    item.first = static_cast<unsigned char>(text[at + 1]);
    return at + 2;
  }
  if (c == '[') {
    std::size_t i = at + 1;
    item.negated = i < length && text[i] == '^';
    if (item.negated) ++i;
    item.setBegin = static_cast<std::uint16_t>(i);
    // The first byte always belongs to the set (so "[]]" holds ']'); an escaped byte never closes it.
    do {
      if (i >= length) return Malformed(item, kMissingBracket);
      if (text[i++] == '%' && i < length) ++i;
    } while (i >= length || text[i] != ']');
    item.kind = PatternClass::kSet;
    item.setEnd = static_cast<std::uint16_t>(i);
    return i + 1;
  }
  item.kind = c == '.' ? PatternClass::kAny : PatternClass::kLiteral;
  item.first = static_cast<unsigned char>(c);
  return at + 1;
}

PatternRepeat RepeatOf(char c) {
  switch (c) {
    case '?': return PatternRepeat::kOptional;
    case '*': return PatternRepeat::kMost;
    case '+': return PatternRepeat::kOneOrMost;
    case '-': return PatternRepeat::kFewest;
    default: return PatternRepeat::kOnce;
  }
}

// Reads the item at text[at]; returns the index after it, or 0 when the list ends with this item.
std::size_t ReadItem(const char* text, std::size_t length, std::size_t at, PatternItem& item) {
  item = {};
  const char c = text[at];
  const char next = at + 1 < length ? text[at + 1] : '\0';
  switch (c) {
    case '(':
      item.op = next == ')' ? PatternOp::kPositionCapture : PatternOp::kOpenCapture;
      return at + (next == ')' ? 2 : 1);
    case ')':
      item.op = PatternOp::kCloseCapture;
      return at + 1;
    case '$':
      if (at + 1 == length) {
        item.op = PatternOp::kEndAnchor;
        return 0;
      }
      break;
    case '%':
      if (next == 'b') {
        if (at + 3 >= length) return Malformed(item, kUnbalanced);
        item.op = PatternOp::kBalance;
        item.first = static_cast<unsigned char>(text[at + 2]);
        item.second = static_cast<unsigned char>(text[at + 3]);
        return at + 4;
      }
      if (next == 'f') {
        if (at + 2 >= length || text[at + 2] != '[') return Malformed(item, kMissingFrontierSet);
        const std::size_t after = ReadClass(text, length, at + 2, item);
        if (after != 0) item.op = PatternOp::kFrontier;
        return after;
      }
      if (std::isdigit(static_cast<unsigned char>(next))) {
        item.op = PatternOp::kBackReference;
        item.first = static_cast<unsigned char>(next);
        return at + 2;
      }
      break;
    default:
      break;
  }
  const std::size_t after = ReadClass(text, length, at, item);
  if (after == 0) return 0;
  item.op = PatternOp::kSingle;
  item.repeat = after < length ? RepeatOf(text[after]) : PatternRepeat::kOnce;
  return item.repeat == PatternRepeat::kOnce ? after : after + 1;
}

}  // namespace

void CompilePattern(lua_State* state, const char* text, std::size_t length, PatternProgram& program) {
  length = strnlen(text, length);
  ChargeLuaSteps(state, 1 + static_cast<std::int64_t>(length));
  program.text = text;
  // Every item but the last takes at least one byte of the text.
  PatternItem* items = program.inlineItems;
  if (length + 1 > kPatternInlineItems) {
    items = static_cast<PatternItem*>(lua_newuserdata(state, (length + 1) * sizeof(PatternItem)));
  }
  program.items = items;
  std::size_t at = 0;
  for (PatternItem* item = items;; ++item) {
    if (at == length) {
      *item = {};
      return;
    }
    at = ReadItem(text, length, at, *item);
    if (at == 0) return;  // '$' at the end or a malformed item
  }
}

PatternMatch NewPatternMatch(lua_State* state, const char* subject, std::size_t length,
                             const PatternProgram& program) {
  PatternMatch match;
  match.state = state;
  match.subject = subject;
  match.subjectEnd = subject + length;
  match.program = &program;
  return match;
}

const char* MatchPatternAt(PatternMatch& match, const char* start) {
  return MatchFrom(match, start, match.program->items);
}

void ChargePatternSteps(PatternMatch& match, std::int64_t steps) { Step(match, steps); }

void SettlePatternSteps(PatternMatch& match) {
  const std::int64_t steps = match.unchargedSteps;
  match.unchargedSteps = 0;
  if (steps > 0) ChargeLuaSteps(match.state, steps);
}
