// The matcher behind the Lua string functions find, match, gmatch and gsub: Lua 5.1's pattern language
// (character classes, sets, the quantifiers * + - ?, the anchors, captures, back-references, %b and
// %f) over a byte subject, by backtracking in the order the language defines. Each step of work (an
// attempt at one item, a byte scanned or compared) is charged to the running call's instruction budget,
// so a pattern that backtracks without end stops with the budget's error instead of freezing the program.
//
// A pattern is first turned into a list of items. An item that is malformed ends the list with its
// message, which is raised only when matching reaches it: a pattern that fails before its faulty part
// gives no error, as scripts have always seen.
#pragma once

#include <cstddef>
#include <cstdint>

struct lua_State;

// Captures one match may hold.
inline constexpr int kPatternMaxCaptures = 32;
// Nested attempts one match may be inside (each quantified item, capture and optional item that is
// tried adds one); beyond it the match fails with "pattern too complex". A pattern of the longest
// accepted length never gets that deep; the bound keeps the C stack safe whatever comes in.
inline constexpr int kPatternMaxDepth = 5000;
// Items kept in a match's own storage; a longer pattern gets its list in a Lua block.
inline constexpr int kPatternInlineItems = 48;

enum class PatternOp : std::uint8_t {
  kEnd,              // the pattern is done: the match ends here
  kEndAnchor,        // '$' at the end: the match ends here when the subject does
  kSingle,           // one byte of a class, maybe repeated
  kOpenCapture,      // '('
  kPositionCapture,  // "()"
  kCloseCapture,     // ')'
  kBalance,          // %bxy
  kFrontier,         // %f[set]
  kBackReference,    // %1 to %9
  kMalformed,        // raises its message when reached
};

// How often a single item may match: once, '?', '*', '+' and '-'.
enum class PatternRepeat : std::uint8_t { kOnce, kOptional, kMost, kOneOrMost, kFewest };

// What one byte is matched against.
enum class PatternClass : std::uint8_t {
  kAny,      // '.'
  kLiteral,  // the byte itself
  kEscape,   // %x: a class letter (upper case for its complement) or an escaped byte
  kSet,      // [...]
};

struct PatternItem {
  PatternOp op = PatternOp::kEnd;
  PatternRepeat repeat = PatternRepeat::kOnce;
  PatternClass kind = PatternClass::kAny;
  bool negated = false;              // a set that starts with '^'
  unsigned char first = 0;           // the byte or class letter; %b's opening byte; the digit; message index
  unsigned char second = 0;          // %b's closing byte
  std::uint16_t setBegin = 0;        // a set's elements: [setBegin, setEnd) of the pattern text
  std::uint16_t setEnd = 0;
};
static_assert(sizeof(PatternItem) == 10);

struct PatternCapture {
  const char* start = nullptr;
  std::ptrdiff_t length = 0;  // bytes, or one of the two marks below
};
inline constexpr std::ptrdiff_t kCaptureOpen = -1;
inline constexpr std::ptrdiff_t kCapturePosition = -2;

// The items of one pattern. The text must outlive it (sets are read from it).
struct PatternProgram {
  const char* text = nullptr;
  const PatternItem* items = nullptr;
  PatternItem inlineItems[kPatternInlineItems];
};

// One search: the subject, the captures of the match found, and the steps not yet charged.
struct PatternMatch {
  lua_State* state = nullptr;
  const char* subject = nullptr;
  const char* subjectEnd = nullptr;
  const PatternProgram* program = nullptr;
  int level = 0;  // captures started
  int depth = 0;
  std::int64_t unchargedSteps = 0;
  PatternCapture captures[kPatternMaxCaptures];
};

// Turns the pattern text (its bytes up to the first zero byte, as the language reads it) into items;
// a list longer than the inline room is kept in a Lua block pushed on the stack, which the caller leaves
// there while the program is used. Charges the work of reading it.
void CompilePattern(lua_State* state, const char* text, std::size_t length, PatternProgram& program);

// A search of the subject with the program; call StartPatternAttempt before each attempt.
PatternMatch NewPatternMatch(lua_State* state, const char* subject, std::size_t length,
                             const PatternProgram& program);
inline void StartPatternAttempt(PatternMatch& match) {
  match.level = 0;
  match.depth = 0;
}

// The end of the match of the whole program that starts at start, or null when there is none. Raises the
// pattern's errors and the budget's error as Lua errors.
const char* MatchPatternAt(PatternMatch& match, const char* start);

// Adds steps of work to the match's count; whole batches go to the budget.
void ChargePatternSteps(PatternMatch& match, std::int64_t steps);
// Charges the steps not yet charged; call before the library function returns.
void SettlePatternSteps(PatternMatch& match);
