#include "script/lua/lua_sandbox.h"

#include <lua.hpp>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

#include "base/float_to_int.h"
#include "base/random.h"
#include "script/lua/lua_library_charges.h"
#include "script/lua/lua_print.h"
#include "script/lua/lua_state.h"
#include "script/lua/lua_string_patterns.h"
#include "script/seam/script_threads.h"

namespace {

constexpr char kBinaryRefused[] = "binary chunks are not loaded";

// luaL_checkint without the undefined conversion of a huge or NaN number.
int CheckInt(lua_State* state, int argument) {
  return FloatToInt<int>(luaL_checknumber(state, argument));
}

int LoadStatusResults(lua_State* state, int status) {
  if (status == 0) return 1;
  lua_pushnil(state);
  lua_insert(state, -2);
  return 2;  // nil and the message
}

// loadstring (text [, chunk name]).
int SafeLoadString(lua_State* state) {
  std::size_t length = 0;
  const char* text = luaL_checklstring(state, 1, &length);
  const char* chunkName = luaL_optstring(state, 2, text);
  if (length > 0 && text[0] == LUA_SIGNATURE[0]) {
    lua_pushnil(state);
    lua_pushstring(state, kBinaryRefused);
    return 2;
  }
  return LoadStatusResults(state, luaL_loadbuffer(state, text, length, chunkName));
}

// The reader of load: each piece comes from the function in slot 1 and is kept in slot 3 while the
// parser reads it. The first byte of the first piece decides text or compiled chunk.
constexpr int kLoadPieceSlot = 3;

const char* LoadReader(lua_State* state, void* firstPiece, std::size_t* size) {
  luaL_checkstack(state, 2, "too many nested functions");
  lua_pushvalue(state, 1);
  lua_call(state, 0, 1);
  if (lua_isnil(state, -1)) {
    *size = 0;
    return nullptr;
  }
  if (!lua_isstring(state, -1)) luaL_error(state, "reader function must return a string");
  lua_replace(state, kLoadPieceSlot);
  const char* piece = lua_tolstring(state, kLoadPieceSlot, size);
  ChargeLuaSteps(state, static_cast<std::int64_t>(*size) * kLuaStepsPerCompiledByte);
  bool& first = *static_cast<bool*>(firstPiece);
  if (first && *size > 0) {
    first = false;
    if (piece[0] == LUA_SIGNATURE[0]) luaL_error(state, "%s", kBinaryRefused);
  }
  return piece;
}

// load (function [, chunk name]).
int SafeLoad(lua_State* state) {
  const char* chunkName = luaL_optstring(state, 2, "=(load)");
  luaL_checktype(state, 1, LUA_TFUNCTION);
  lua_settop(state, kLoadPieceSlot);
  bool first = true;
  return LoadStatusResults(state, lua_load(state, LoadReader, &first, chunkName));
}

// string.rep (text, count): a result beyond the memory cap fails as Lua's memory error (the state's
// allocator refuses a block of that size) instead of being built piece by piece, and a count beyond the
// integer range is not turned into a negative one. The result is built once in a block of the state's
// own, so that it needs twice its size at most, not the pieces of a growing buffer besides.
int SafeStringRep(lua_State* state) {
  std::size_t length = 0;
  const char* text = luaL_checklstring(state, 1, &length);
  const lua_Number count = std::trunc(luaL_checknumber(state, 2));
  if (length == 0 || !(count >= 1)) {  // NaN included
    lua_pushliteral(state, "");
    return 1;
  }
  if (count * static_cast<lua_Number>(length) > static_cast<lua_Number>(kLuaMemoryLimit)) {
    lua_newuserdata(state, kLuaMemoryLimit + 1);  // raises the memory error
    return 0;
  }
  const auto pieces = static_cast<std::size_t>(count);
  ChargeLuaWork(state, pieces * length);
  const std::size_t total = pieces * length;
  auto* built = static_cast<char*>(lua_newuserdata(state, total));  // collected with the call's garbage
  // The text once, then what is built so far copied after itself: a few long copies, not one a piece
  // (a one-byte text repeated 5 million times would make 5 million calls).
  std::memcpy(built, text, length);
  for (std::size_t filled = length; filled < total; filled += std::min(filled, total - filled))
    std::memcpy(built + filled, built, std::min(filled, total - filled));
  lua_pushlstring(state, built, total);
  return 1;
}

// math.random ([m [, n]]), Lua 5.0's formulas over the program's generator.
int MathRandom(lua_State* state) {
  if (!EnterProgram()) return LuaGivenUpError(state);
  const int drawn = Rand();
  LeaveProgram();
  const lua_Number r = static_cast<lua_Number>(drawn % kRandMax) / static_cast<lua_Number>(kRandMax);
  switch (lua_gettop(state)) {
    case 0:
      lua_pushnumber(state, r);
      break;
    case 1: {
      const int upper = CheckInt(state, 1);
      luaL_argcheck(state, 1 <= upper, 1, "interval is empty");
      lua_pushnumber(state, std::floor(r * upper) + 1);
      break;
    }
    case 2: {
      const int lower = CheckInt(state, 1);
      const int upper = CheckInt(state, 2);
      luaL_argcheck(state, lower <= upper, 2, "interval is empty");
      const lua_Number span = static_cast<lua_Number>(upper) - static_cast<lua_Number>(lower) + 1;
      lua_pushnumber(state, std::floor(r * span) + lower);
      break;
    }
    default:
      return luaL_error(state, "wrong number of arguments");
  }
  return 1;
}

int MathRandomSeed(lua_State* state) {
  const auto seed = static_cast<std::uint32_t>(CheckInt(state, 1));
  if (!EnterProgram()) return LuaGivenUpError(state);
  SeedRandom(seed);
  LeaveProgram();
  return 0;
}

int TableSetN(lua_State*) { return 0; }

// xpcall (f, handler): the handler is called after f has failed, not as Lua's error handler. Lua runs an
// error handler without the instruction hook when the error came from the hook itself, so a handler that
// loops would never end. Without the debug library a handler cannot see the stack, so the result is the
// same.
int SafeXpcall(lua_State* state) {
  luaL_checkany(state, 2);
  lua_settop(state, 2);
  lua_pushvalue(state, 1);
  if (lua_pcall(state, 0, LUA_MULTRET, 0) == 0) {
    lua_pushboolean(state, 1);
    lua_replace(state, 2);
    return lua_gettop(state) - 1;  // true and f's results
  }
  lua_pushvalue(state, 2);
  lua_insert(state, -2);
  if (lua_pcall(state, 1, 1, 0) != 0) {
    lua_pop(state, 1);
    lua_pushliteral(state, "error in error handling");
  }
  lua_pushboolean(state, 0);
  lua_insert(state, -2);
  return 2;  // false and the handler's result
}

// The collector's pause and step multiplier (percent) a script may set. Below a pause of 100 the
// collector never rests, and a large multiplier makes each of its steps a whole collection: together
// they turn every allocation into a walk of the whole heap. At a pause of 100 the collector's work
// grows with the multiplier: up to 400 (twice the default) an allocation costs no more than its charge.
constexpr int kMinCollectorSetting = 100;
constexpr int kMaxCollectorSetting = 400;
// A collection or a step is charged as a whole collection (lua_state.h).
void ChargeCollection(lua_State* state) { ChargeLuaSteps(state, LuaCollectionSteps(state)); }

// collectgarbage ([option [, arg]]): Lua 5.0 took an optional threshold in kilobytes, so nothing or a
// number collects and gives nothing back; the options are Lua 5.1's.
int CollectGarbage(lua_State* state) {
  if (lua_isnoneornil(state, 1) || lua_type(state, 1) == LUA_TNUMBER) {
    ChargeCollection(state);
    lua_gc(state, LUA_GCCOLLECT, 0);
    return 0;
  }
  static const char* const kOptions[] = {"stop", "restart", "collect", "count", "step", "setpause", "setstepmul",
                                         nullptr};
  static const int kWhats[] = {LUA_GCSTOP,  LUA_GCRESTART,  LUA_GCCOLLECT,   LUA_GCCOUNT,
                               LUA_GCSTEP, LUA_GCSETPAUSE, LUA_GCSETSTEPMUL};
  const int what = kWhats[luaL_checkoption(state, 1, "collect", kOptions)];
  int argument = FloatToInt<int>(luaL_optnumber(state, 2, 0));
  switch (what) {
    case LUA_GCCOUNT:
      lua_pushnumber(state, lua_gc(state, LUA_GCCOUNT, 0) + lua_gc(state, LUA_GCCOUNTB, 0) / 1024.0);
      return 1;
    case LUA_GCCOLLECT:
    case LUA_GCSTEP:
      ChargeCollection(state);
      if (what == LUA_GCSTEP) {
        lua_pushboolean(state, lua_gc(state, LUA_GCSTEP, argument));
        return 1;
      }
      break;
    case LUA_GCSETPAUSE:
    case LUA_GCSETSTEPMUL:
      argument = std::clamp(argument, kMinCollectorSetting, kMaxCollectorSetting);
      break;
    default:
      break;
  }
  lua_pushnumber(state, lua_gc(state, what, argument));
  return 1;
}

void SetGlobal(lua_State* state, const char* name) {
  lua_pushstring(state, name);
  lua_insert(state, -2);
  lua_rawset(state, LUA_GLOBALSINDEX);
}

// table[name] := the value on top (popped), raw.
void SetField(lua_State* state, int table, const char* name) {
  lua_pushstring(state, name);
  lua_insert(state, -2);
  lua_rawset(state, table);
}

// Pushes the global library table of the name.
void PushLibrary(lua_State* state, const char* name) {
  lua_pushstring(state, name);
  lua_rawget(state, LUA_GLOBALSINDEX);
  if (!lua_istable(state, -1)) luaL_error(state, "library %s is missing", name);
}

}  // namespace

void ApplyLuaSandbox(lua_State* state) {
  // newproxy is the only way for a script to make a userdata with a collection metamethod, and Lua runs
  // those without the instruction hook: one that loops would hang the program.
  for (const char* name : {"dofile", "loadfile", "require", "module", "newproxy"}) {
    lua_pushnil(state);
    SetGlobal(state, name);
  }
  lua_pushcfunction(state, SafeLoadString);
  SetGlobal(state, "loadstring");
  lua_pushcfunction(state, SafeLoad);
  SetGlobal(state, "load");
  lua_pushcfunction(state, SafeXpcall);
  SetGlobal(state, "xpcall");
  lua_pushcfunction(state, LuaPrint);
  SetGlobal(state, "print");
  lua_pushcfunction(state, CollectGarbage);
  SetGlobal(state, "collectgarbage");

  PushLibrary(state, "string");
  const int string = lua_gettop(state);
  lua_pushnil(state);
  SetField(state, string, "dump");
  lua_pushcfunction(state, SafeStringRep);
  SetField(state, string, "rep");
  InstallLuaPatternFunctions(state, string);
  lua_pop(state, 1);

  PushLibrary(state, "math");
  const int math = lua_gettop(state);
  lua_pushcfunction(state, MathRandom);
  SetField(state, math, "random");
  lua_pushcfunction(state, MathRandomSeed);
  SetField(state, math, "randomseed");
  lua_pop(state, 1);

  PushLibrary(state, "table");
  const int table = lua_gettop(state);
  lua_pushcfunction(state, TableSetN);
  SetField(state, table, "setn");
  lua_pop(state, 1);
  ApplyLuaLibraryCharges(state);
}
