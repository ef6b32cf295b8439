#include "script/lua/lua_string_patterns.h"

#include <lua.hpp>

#include <cctype>
#include <cstdint>
#include <cstring>

#include "base/float_to_int.h"
#include "script/lua/lua_pattern_match.h"
#include "script/lua/lua_sandbox.h"
#include "script/lua/lua_state.h"

// Errors leave these functions by longjmp (Lua's error handling): nothing here may own a resource or
// have a destructor.

namespace {

// Replacement-text bytes read for one step of gsub's budget.
constexpr std::int64_t kReplacementBytesPerStep = 2;
// Bytes copied into gsub's result for one step.
constexpr std::int64_t kCopiedBytesPerStep = 32;
// Steps for each subject byte a plain find passes over: the C library's search takes several
// nanoseconds a byte on its worst inputs (a long run of the needle's first bytes).
constexpr std::int64_t kStepsPerSearchedByte = 2;

// The bytes a find without pattern items looks for as they stand (a pattern is read up to its first zero
// byte, so is this test).
bool HasSpecials(const char* pattern) { return std::strpbrk(pattern, "^$*+?.([%-") != nullptr; }

// The string argument at the index, refused when longer than a pattern may be.
const char* CheckPattern(lua_State* state, int argument, std::size_t& length) {
  const char* pattern = luaL_checklstring(state, argument, &length);
  if (length > kLuaMaxPatternLength) luaL_argerror(state, argument, "pattern too long");
  return pattern;
}

// An optional whole-number argument; a fraction is cut toward zero, a value beyond the 64-bit range is
// held at its end.
std::int64_t OptInteger(lua_State* state, int argument, std::int64_t fallback) {
  if (lua_isnoneornil(state, argument)) return fallback;
  return FloatToInt<std::int64_t>(luaL_checknumber(state, argument));
}

// A position as the string functions take it: a negative one counts from the end (-1 is the last byte);
// one before the start counts as 0.
std::int64_t RelativePosition(std::int64_t position, std::size_t length) {
  if (position < 0) position += static_cast<std::int64_t>(length) + 1;
  return position >= 0 ? position : 0;
}

// Pushes capture index of the match from s to e; with no captures at all, index 0 is the whole match.
void PushCapture(PatternMatch& match, int index, const char* s, const char* e) {
  lua_State* state = match.state;
  if (index >= match.level) {
    if (index != 0) luaL_error(state, "invalid capture index");
    lua_pushlstring(state, s, static_cast<std::size_t>(e - s));
    return;
  }
  const PatternCapture& capture = match.captures[index];
  if (capture.length == kCaptureOpen) luaL_error(state, "unfinished capture");
  if (capture.length == kCapturePosition) {
    lua_pushinteger(state, capture.start - match.subject + 1);
  } else {
    lua_pushlstring(state, capture.start, static_cast<std::size_t>(capture.length));
  }
}

// Pushes the captures, or the whole match when the pattern has none and s is not null; returns how many.
int PushCaptures(PatternMatch& match, const char* s, const char* e) {
  const int count = match.level == 0 && s != nullptr ? 1 : match.level;
  luaL_checkstack(match.state, count, "too many captures");
  for (int i = 0; i < count; ++i) PushCapture(match, i, s, e);
  return count;
}

// find with a pattern taken as plain bytes, from the byte at init.
int FindPlain(lua_State* state, const char* subject, std::size_t length, std::size_t init,
              const char* pattern, std::size_t patternLength) {
  const char* from = subject + init;
  const auto* found = static_cast<const char*>(memmem(from, length - init, pattern, patternLength));
  const std::size_t passed = found != nullptr ? static_cast<std::size_t>(found - from) : length - init;
  const std::size_t searched = passed + patternLength;
  ChargeLuaSteps(state, 1 + static_cast<std::int64_t>(searched) * kStepsPerSearchedByte);
  if (found == nullptr) {
    lua_pushnil(state);
    return 1;
  }
  lua_pushinteger(state, found - subject + 1);
  lua_pushinteger(state, static_cast<lua_Integer>(found - subject) + static_cast<lua_Integer>(patternLength));
  return 2;
}

// find (subject, pattern [, init [, plain]]) and match (subject, pattern [, init]).
int FindOrMatch(lua_State* state, bool find) {
  std::size_t length = 0;
  const char* subject = luaL_checklstring(state, 1, &length);
  std::size_t patternLength = 0;
  const char* pattern = CheckPattern(state, 2, patternLength);
  std::int64_t init = RelativePosition(OptInteger(state, 3, 1), length) - 1;
  if (init < 0) init = 0;
  if (init > static_cast<std::int64_t>(length)) init = static_cast<std::int64_t>(length);
  if (find && (lua_toboolean(state, 4) || !HasSpecials(pattern))) {
    return FindPlain(state, subject, length, static_cast<std::size_t>(init), pattern, patternLength);
  }
  const bool anchored = pattern[0] == '^';
  if (anchored) {
    ++pattern;
    --patternLength;
  }
  PatternProgram program;
  CompilePattern(state, pattern, patternLength, program);
  PatternMatch match = NewPatternMatch(state, subject, length, program);
  const char* start = subject + init;
  do {
    StartPatternAttempt(match);
    if (const char* end = MatchPatternAt(match, start)) {
      SettlePatternSteps(match);
      if (!find) return PushCaptures(match, start, end);
      lua_pushinteger(state, start - subject + 1);
      lua_pushinteger(state, end - subject);
      return PushCaptures(match, nullptr, nullptr) + 2;
    }
  } while (start++ < match.subjectEnd && !anchored);
  SettlePatternSteps(match);
  lua_pushnil(state);
  return 1;
}

int Find(lua_State* state) { return FindOrMatch(state, true); }
int Match(lua_State* state) { return FindOrMatch(state, false); }

// The iterator of gmatch; its upvalues are the subject, the pattern and the position to go on from. A '^'
// at the pattern's start is a byte like any other here.
int GmatchNext(lua_State* state) {
  std::size_t length = 0;
  const char* subject = lua_tolstring(state, lua_upvalueindex(1), &length);
  std::size_t patternLength = 0;
  const char* pattern = lua_tolstring(state, lua_upvalueindex(2), &patternLength);
  const lua_Integer position = lua_tointeger(state, lua_upvalueindex(3));
  if (position < 0 || position > static_cast<lua_Integer>(length)) return 0;
  PatternProgram program;
  CompilePattern(state, pattern, patternLength, program);
  PatternMatch match = NewPatternMatch(state, subject, length, program);
  for (const char* start = subject + position; start <= match.subjectEnd; ++start) {
    StartPatternAttempt(match);
    if (const char* end = MatchPatternAt(match, start)) {
      // An empty match moves on by one byte, so that the next call does not find it again.
      lua_pushinteger(state, (end - subject) + (end == start ? 1 : 0));
      lua_replace(state, lua_upvalueindex(3));
      SettlePatternSteps(match);
      return PushCaptures(match, start, end);
    }
  }
  SettlePatternSteps(match);
  return 0;
}

// gmatch (subject, pattern) and gfind: an iterator over the matches.
int Gmatch(lua_State* state) {
  luaL_checkstring(state, 1);
  std::size_t patternLength = 0;
  CheckPattern(state, 2, patternLength);
  lua_settop(state, 2);
  lua_pushinteger(state, 0);
  lua_pushcclosure(state, GmatchNext, 3);
  return 1;
}

// Appends the replacement text (argument 3) for the match from s to e: %0 is the match, %1 to %9 its
// captures, % and any other byte that byte.
void AddReplacementText(PatternMatch& match, luaL_Buffer& buffer, const char* s, const char* e) {
  std::size_t length = 0;
  const char* text = lua_tolstring(match.state, 3, &length);
  ChargePatternSteps(match, 1 + static_cast<std::int64_t>(length) / kReplacementBytesPerStep);
  for (std::size_t i = 0; i < length; ++i) {
    if (text[i] != '%') {
      luaL_addchar(&buffer, text[i]);
      continue;
    }
    ++i;  // a '%' at the very end takes the zero byte after the text
    const auto c = static_cast<unsigned char>(text[i]);
    if (!std::isdigit(c)) {
      luaL_addchar(&buffer, text[i]);
    } else if (c == '0') {
      ChargePatternSteps(match, (e - s) / kCopiedBytesPerStep);
      luaL_addlstring(&buffer, s, static_cast<std::size_t>(e - s));
    } else {
      PushCapture(match, c - '1', s, e);
      ChargePatternSteps(match, static_cast<std::int64_t>(lua_objlen(match.state, -1)) / kCopiedBytesPerStep);
      luaL_addvalue(&buffer);
    }
  }
}

// Appends what replaces the match from s to e: the text of argument 3, or the value the table gives for
// the first capture, or what the function returns for the captures; false or nil keeps the match.
void AddReplacement(PatternMatch& match, luaL_Buffer& buffer, const char* s, const char* e) {
  lua_State* state = match.state;
  switch (lua_type(state, 3)) {
    case LUA_TNUMBER:
    case LUA_TSTRING:
      AddReplacementText(match, buffer, s, e);
      return;
    case LUA_TFUNCTION: {
      lua_pushvalue(state, 3);
      const int count = PushCaptures(match, s, e);
      lua_call(state, count, 1);
      break;
    }
    default:  // a table
      PushCapture(match, 0, s, e);
      lua_gettable(state, 3);
      break;
  }
  if (!lua_toboolean(state, -1)) {
    lua_pop(state, 1);
    lua_pushlstring(state, s, static_cast<std::size_t>(e - s));
  } else if (!lua_isstring(state, -1)) {
    luaL_error(state, "invalid replacement value (a %s)", luaL_typename(state, -1));
  }
  ChargePatternSteps(match, 1 + static_cast<std::int64_t>(lua_objlen(state, -1)) / kCopiedBytesPerStep);
  luaL_addvalue(&buffer);
}

// gsub (subject, pattern, replacement [, most]): the subject with its first most matches replaced, and
// the number of matches.
int Gsub(lua_State* state) {
  std::size_t length = 0;
  const char* subject = luaL_checklstring(state, 1, &length);
  std::size_t patternLength = 0;
  const char* pattern = CheckPattern(state, 2, patternLength);
  const int replacement = lua_type(state, 3);
  const std::int64_t most = OptInteger(state, 4, static_cast<std::int64_t>(length) + 1);
  const bool anchored = pattern[0] == '^';
  if (anchored) {
    ++pattern;
    --patternLength;
  }
  luaL_argcheck(state,
                replacement == LUA_TNUMBER || replacement == LUA_TSTRING || replacement == LUA_TFUNCTION ||
                    replacement == LUA_TTABLE,
                3, "string/function/table expected");
  PatternProgram program;
  CompilePattern(state, pattern, patternLength, program);  // before the buffer: it may push a block
  PatternMatch match = NewPatternMatch(state, subject, length, program);
  luaL_Buffer buffer;
  luaL_buffinit(state, &buffer);
  const char* at = subject;
  std::int64_t count = 0;
  while (count < most) {
    StartPatternAttempt(match);
    const char* end = MatchPatternAt(match, at);
    if (end != nullptr) {
      ++count;
      AddReplacement(match, buffer, at, end);
    }
    if (end != nullptr && end > at) {
      at = end;
    } else if (at < match.subjectEnd) {
      luaL_addchar(&buffer, *at++);
    } else {
      break;
    }
    if (anchored) break;
  }
  ChargePatternSteps(match, (match.subjectEnd - at) / kCopiedBytesPerStep);
  luaL_addlstring(&buffer, at, static_cast<std::size_t>(match.subjectEnd - at));
  SettlePatternSteps(match);
  luaL_pushresult(&buffer);
  lua_pushinteger(state, static_cast<lua_Integer>(count));
  return 2;
}

}  // namespace

void InstallLuaPatternFunctions(lua_State* state, int stringTable) {
  const struct {
    const char* name;
    lua_CFunction function;
  } functions[] = {{"find", Find}, {"match", Match}, {"gmatch", Gmatch}, {"gsub", Gsub}};
  for (const auto& entry : functions) {
    lua_pushstring(state, entry.name);
    lua_pushcfunction(state, entry.function);
    lua_rawset(state, stringTable);
  }
  // gfind, where the library keeps it, is the same function as gmatch.
  lua_pushliteral(state, "gfind");
  lua_rawget(state, stringTable);
  const bool hasGfind = !lua_isnil(state, -1);
  lua_pop(state, 1);
  if (!hasGfind) return;
  lua_pushliteral(state, "gfind");
  lua_pushliteral(state, "gmatch");
  lua_rawget(state, stringTable);
  lua_rawset(state, stringTable);
}
