#include "script/lua/lua_library_charges.h"

#include <lua.hpp>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>
#include <string_view>

#include "base/check.h"
#include "script/lua/lua_state.h"

namespace {

// Steps charged for one entry that a table function moves or visits: a read and a write of the table,
// about what two instructions cost.
constexpr std::int64_t kStepsPerEntry = 2;
// Steps charged for one entry that table.concat joins: it is read twice (checked, then converted or
// copied into the result's buffer), about what six instructions cost.
constexpr std::int64_t kStepsPerJoinedEntry = 6;
// Steps charged for one comparison of table.sort with its swaps (the comparison of two strings is
// charged on its own, by their length).
constexpr std::int64_t kStepsPerComparison = 4;

std::int64_t Length(lua_State* state, int index) {
  return lua_type(state, index) == LUA_TTABLE || lua_type(state, index) == LUA_TSTRING
             ? static_cast<std::int64_t>(lua_objlen(state, index))
             : 0;
}

// The number at index clamped to the table sizes a state can hold, or fallback when it is no number.
std::int64_t Position(lua_State* state, int index, std::int64_t fallback) {
  if (lua_type(state, index) != LUA_TNUMBER) return fallback;
  const lua_Number value = lua_tonumber(state, index);
  if (!(value > -1e15 && value < 1e15)) return value > 0 ? std::int64_t{1} << 50 : -(std::int64_t{1} << 50);
  return static_cast<std::int64_t>(value);
}

// The library function this wrapper stands for (a C function without upvalues), run in the wrapper's
// own call with its arguments, so that its errors name the function as the script called it and give
// the script's chunk and line, as when the script calls it directly. Returns the count of its results,
// which are then the whole stack. The function may have interned long strings, which count without
// raising the error: a budget spent in it is raised here.
int CallWrapped(lua_State* state) {
  const int results = lua_tocfunction(state, lua_upvalueindex(1))(state);
  ChargeLuaSteps(state, 0);
  const int first = lua_gettop(state) - results + 1;
  for (int i = 0; i < results && first > 1; ++i) {
    lua_pushvalue(state, first + i);
    lua_replace(state, 1 + i);
  }
  lua_settop(state, results);
  return results;
}

// The text with which table.sort reports an order function that contradicts itself.
constexpr char kInvalidOrder[] = "invalid order function for sorting";

// table.sort, which compares strings: once the budget is spent their order is no longer exact, and the
// sort may fail on that, so it runs in protected mode and the budget's error is raised in place of any
// error of its own. Its argument errors are raised before, here, and its own complaint gets the
// script's position, as when the script calls it directly.
int CallWrappedSort(lua_State* state) {
  luaL_checktype(state, 1, LUA_TTABLE);
  if (!lua_isnoneornil(state, 2)) luaL_checktype(state, 2, LUA_TFUNCTION);
  const int arguments = lua_gettop(state);
  lua_pushvalue(state, lua_upvalueindex(1));
  lua_insert(state, 1);
  const int status = lua_pcall(state, arguments, LUA_MULTRET, 0);
  ChargeLuaSteps(state, 0);
  if (status == LUA_ERRMEM) lua_newuserdata(state, kLuaMemoryLimit + 1);  // raised again as Lua's memory error
  if (status != 0) {
    if (lua_type(state, -1) == LUA_TSTRING && std::string_view(lua_tostring(state, -1)) == kInvalidOrder) {
      luaL_where(state, 1);
      lua_insert(state, -2);
      lua_concat(state, 2);
    }
    lua_error(state);
  }
  return lua_gettop(state);
}

// Bytes of every string (or number) among the values from index first to the top.
std::int64_t TextBytes(lua_State* state, int first) {
  std::int64_t bytes = 0;
  for (int i = first; i <= lua_gettop(state); ++i)
    if (lua_type(state, i) == LUA_TSTRING) bytes += static_cast<std::int64_t>(lua_objlen(state, i));
  return bytes;
}

// Bytes that a function copies as a block (memcpy) for one step, and bytes that it handles one at a
// time (case mapping, reversing, reading a number) for one step.
constexpr std::int64_t kCopiedBytesPerStep = 32;
constexpr std::int64_t kScannedBytesPerStep = 2;

void ChargeBytes(lua_State* state, std::int64_t bytes, std::int64_t bytesPerStep) {
  ChargeLuaSteps(state, std::max<std::int64_t>(bytes, 0) / bytesPerStep);
}

// table.insert (t, [pos,] value): the entries from pos up move one place.
int TableInsert(lua_State* state) {
  if (lua_gettop(state) >= 3) {
    const std::int64_t moved = Length(state, 1) - Position(state, 2, 1) + 1;
    ChargeLuaSteps(state, std::max<std::int64_t>(moved, 0) * kStepsPerEntry);
  }
  return CallWrapped(state);
}

// table.remove (t [, pos]): the entries after pos move one place.
int TableRemove(lua_State* state) {
  if (lua_gettop(state) >= 2) {
    const std::int64_t moved = Length(state, 1) - Position(state, 2, 1);
    ChargeLuaSteps(state, std::max<std::int64_t>(moved, 0) * kStepsPerEntry);
  }
  return CallWrapped(state);
}

// table.sort (t [, comp]): n log2 n comparisons, charged before it starts; a comparison function's own
// instructions count as well.
int TableSort(lua_State* state) {
  const std::int64_t n = Length(state, 1);
  if (n > 1) {
    const auto levels = static_cast<std::int64_t>(std::ceil(std::log2(static_cast<double>(n))));
    ChargeLuaSteps(state, n * levels * kStepsPerComparison);
  }
  return CallWrappedSort(state);
}

// table.concat (t [, sep [, i [, j]]]): each entry joined, counted before the call up to the first
// entry that would fail it (so that a failing call is charged too), and each byte of the result, a step
// each: the pieces are joined in a buffer that copies and allocates them again as it grows.
int TableConcat(lua_State* state) {
  if (lua_type(state, 1) == LUA_TTABLE) {
    const std::int64_t first = Position(state, 3, 1);
    const std::int64_t last = Position(state, 4, Length(state, 1));
    std::int64_t steps = 0;
    for (std::int64_t i = first; i <= last && i >= INT_MIN && i <= INT_MAX; ++i) {
      lua_rawgeti(state, 1, static_cast<int>(i));
      const int type = lua_type(state, -1);
      lua_pop(state, 1);
      if (type != LUA_TNUMBER && type != LUA_TSTRING) break;
      steps += kStepsPerJoinedEntry;
      if (steps >= 1 << 16) {
        ChargeLuaSteps(state, steps);
        steps = 0;
      }
    }
    ChargeLuaSteps(state, steps);
  }
  const int results = CallWrapped(state);
  ChargeLuaSteps(state, Length(state, -1));
  return results;
}

// table.maxn (t): every key is visited.
int TableMaxn(lua_State* state) {
  luaL_checktype(state, 1, LUA_TTABLE);
  lua_Number largest = 0;
  std::int64_t visited = 0;
  lua_pushnil(state);
  while (lua_next(state, 1) != 0) {
    lua_pop(state, 1);
    if (lua_type(state, -1) == LUA_TNUMBER) largest = std::max(largest, lua_tonumber(state, -1));
    if (++visited % 1024 == 0) ChargeLuaSteps(state, 1024 * kStepsPerEntry);
  }
  lua_pushnumber(state, largest);
  return 1;
}

// table.foreach (t, f) and table.foreachi (t, f): f may be a library function, whose work in C no
// instruction counts, so each entry visited is charged as well.
int TableForeach(lua_State* state) {
  luaL_checktype(state, 1, LUA_TTABLE);
  luaL_checktype(state, 2, LUA_TFUNCTION);
  lua_settop(state, 2);
  lua_pushnil(state);
  while (lua_next(state, 1) != 0) {
    ChargeLuaSteps(state, kStepsPerEntry);
    lua_pushvalue(state, 2);
    lua_pushvalue(state, -3);
    lua_pushvalue(state, -3);
    lua_call(state, 2, 1);
    if (!lua_isnil(state, -1)) return 1;
    lua_pop(state, 2);  // the result and the value, keeping the key
  }
  return 0;
}

int TableForeachi(lua_State* state) {
  luaL_checktype(state, 1, LUA_TTABLE);
  luaL_checktype(state, 2, LUA_TFUNCTION);
  lua_settop(state, 2);
  const std::int64_t n = Length(state, 1);
  for (std::int64_t i = 1; i <= n; ++i) {
    ChargeLuaSteps(state, kStepsPerEntry);
    lua_pushvalue(state, 2);
    lua_pushinteger(state, static_cast<lua_Integer>(i));
    lua_rawgeti(state, 1, static_cast<int>(i));
    lua_call(state, 2, 1);
    if (!lua_isnil(state, -1)) return 1;
    lua_pop(state, 1);
  }
  return 0;
}

// Functions that handle each byte of their text arguments: upper, lower, reverse, print. (tonumber
// is charged where the interpreter reads the number.)
int ChargeArgumentBytes(lua_State* state) {
  ChargeBytes(state, TextBytes(state, 1), kScannedBytesPerStep);
  return CallWrapped(state);
}

// string.format (format, ...): each byte of the result, which %q writes one at a time (each item
// written with the C library is charged as the interpreter writes it).
int StringFormat(lua_State* state) {
  const int results = CallWrapped(state);
  ChargeBytes(state, TextBytes(state, 1), kScannedBytesPerStep);
  return results;
}

// string.sub (s, i [, j]): the bytes of its result are copied.
int StringSub(lua_State* state) {
  const int results = CallWrapped(state);
  ChargeBytes(state, TextBytes(state, 1), kCopiedBytesPerStep);
  return results;
}

// Functions whose work is the number of values they take or give: char, select, byte, unpack.
int ChargeValueCount(lua_State* state) {
  const int arguments = lua_gettop(state);
  const int results = CallWrapped(state);
  ChargeLuaSteps(state, static_cast<std::int64_t>(std::max(arguments, results)));
  return results;
}

// loadstring (text [, chunk name]): each byte compiled (load charges the pieces its reader gives).
int LoadString(lua_State* state) {
  if (lua_type(state, 1) == LUA_TSTRING) ChargeLuaSteps(state, Length(state, 1) * kLuaStepsPerCompiledByte);
  return CallWrapped(state);
}

// coroutine.resume (co, ...): the coroutine is the running thread while it runs, so that the
// interpreter's own string work stops it at once when the budget is spent.
int CoroutineResume(lua_State* state) {
  lua_State* thread = lua_tothread(state, 1);
  luaL_argcheck(state, thread != nullptr, 1, "coroutine expected");  // named here, as resume names it
  const int arguments = lua_gettop(state);
  lua_pushvalue(state, lua_upvalueindex(1));
  lua_insert(state, 1);
  lua_State* outer = SwapRunningLuaThread(state, thread);
  const int status = lua_pcall(state, arguments, LUA_MULTRET, 0);  // the coroutine's errors are results
  SwapRunningLuaThread(state, outer);
  if (status == LUA_ERRMEM) lua_newuserdata(state, kLuaMemoryLimit + 1);  // raised again as Lua's memory error
  if (status != 0) lua_error(state);
  return lua_gettop(state);
}

// The function that coroutine.wrap gives: resumes its coroutine (upvalue 2) through the resume above
// (upvalue 1); gives the results, or raises the coroutine's error with the caller's position.
int WrappedCoroutine(lua_State* state) {
  const int arguments = lua_gettop(state);
  lua_pushvalue(state, lua_upvalueindex(1));
  lua_pushvalue(state, lua_upvalueindex(2));
  lua_insert(state, 1);
  lua_insert(state, 1);
  lua_call(state, arguments + 1, LUA_MULTRET);
  if (lua_toboolean(state, 1)) return lua_gettop(state) - 1;
  lua_settop(state, 2);
  if (lua_isstring(state, 2)) {
    luaL_where(state, 1);
    lua_insert(state, 2);
    lua_concat(state, 2);
  }
  return lua_error(state);
}

// coroutine.wrap (f): a coroutine made by coroutine.create (upvalue 1), resumed by WrappedCoroutine.
int CoroutineWrap(lua_State* state) {
  // create's argument error, named here as wrap names it.
  luaL_argcheck(state, lua_isfunction(state, 1) && !lua_iscfunction(state, 1), 1, "Lua function expected");
  lua_pushvalue(state, lua_upvalueindex(1));
  lua_pushvalue(state, 1);
  lua_call(state, 1, 1);
  lua_pushvalue(state, lua_upvalueindex(2));
  lua_insert(state, -2);
  lua_pushcclosure(state, WrappedCoroutine, 2);
  return 1;
}

// Puts the tracked resume and wrap into the coroutine library.
void TrackCoroutines(lua_State* state) {
  lua_pushliteral(state, "coroutine");
  lua_rawget(state, LUA_GLOBALSINDEX);
  if (!lua_istable(state, -1)) {
    lua_pop(state, 1);
    return;
  }
  const int library = lua_gettop(state);
  lua_pushliteral(state, "resume");
  lua_rawget(state, library);
  lua_pushcclosure(state, CoroutineResume, 1);
  lua_pushliteral(state, "resume");
  lua_pushvalue(state, -2);
  lua_rawset(state, library);
  lua_pushliteral(state, "create");
  lua_rawget(state, library);
  lua_insert(state, -2);  // create, resume: the upvalues of wrap
  lua_pushcclosure(state, CoroutineWrap, 2);
  lua_pushliteral(state, "wrap");
  lua_insert(state, -2);
  lua_rawset(state, library);
  lua_pop(state, 1);
}

struct Charge {
  const char* library;  // null: a global
  const char* name;
  lua_CFunction wrapper;
  bool replaces = false;  // the wrapper does the work itself, without the original
};

constexpr Charge kCharges[] = {
    {"table", "insert", TableInsert},
    {"table", "remove", TableRemove},
    {"table", "sort", TableSort},
    {"table", "concat", TableConcat},
    {"table", "maxn", TableMaxn, true},
    {"table", "foreach", TableForeach, true},
    {"table", "foreachi", TableForeachi, true},
    {"string", "upper", ChargeArgumentBytes},
    {"string", "lower", ChargeArgumentBytes},
    {"string", "reverse", ChargeArgumentBytes},
    {"string", "format", StringFormat},
    {"string", "sub", StringSub},
    {"string", "byte", ChargeValueCount},
    {"string", "char", ChargeValueCount},
    {nullptr, "unpack", ChargeValueCount},
    {nullptr, "select", ChargeValueCount},
    {nullptr, "print", ChargeArgumentBytes},
    {nullptr, "loadstring", LoadString},
};

}  // namespace

void ApplyLuaLibraryCharges(lua_State* state) {
  for (const Charge& charge : kCharges) {
    if (charge.library != nullptr) {
      lua_pushstring(state, charge.library);
      lua_rawget(state, LUA_GLOBALSINDEX);
    } else {
      lua_pushvalue(state, LUA_GLOBALSINDEX);
    }
    if (!lua_istable(state, -1)) {
      lua_pop(state, 1);
      continue;
    }
    lua_pushstring(state, charge.name);
    lua_rawget(state, -2);
    if (lua_isnil(state, -1)) {  // not in this build of the library
      lua_pop(state, 2);
      continue;
    }
    if (charge.replaces) {
      lua_pop(state, 1);
      lua_pushcfunction(state, charge.wrapper);
    } else {
      // CallWrapped runs the function in the wrapper's own call: only a C function without upvalues can.
      VANTOR_CHECK(lua_iscfunction(state, -1) && lua_getupvalue(state, -1, 1) == nullptr);
      lua_pushcclosure(state, charge.wrapper, 1);
    }
    lua_pushstring(state, charge.name);
    lua_insert(state, -2);
    lua_rawset(state, -3);
    lua_pop(state, 1);
  }
  TrackCoroutines(state);
}
