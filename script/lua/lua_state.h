// A sandboxed Lua 5.1 state for the script hosts. Only the string, base, table and math libraries are
// opened, without the functions that reach files or load anything but source text; the state's memory
// is capped, every run or call has an instruction budget, and the library keeps the Lua 5.0 behaviour
// that older scripts rely on (see lua_sandbox.h).
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

#include "script/seam/script_error.h"

struct lua_State;

// Status codes as the HUD turns them into lines (those of the Lua 5.0 interface).
inline constexpr std::int32_t kLuaOk = 0;
inline constexpr std::int32_t kLuaLoadFailed = -1;  // the source did not compile or its top level failed
inline constexpr std::int32_t kLuaRuntimeError = 1;
inline constexpr std::int32_t kLuaSyntaxError = 3;
inline constexpr std::int32_t kLuaMemoryError = 4;
inline constexpr std::int32_t kLuaHandlerError = 5;
using LuaFunction = int (*)(lua_State*);

// Memory one state may hold; an allocation beyond it fails as Lua's memory error. Room for an honest
// table of 100,000 number keys while it grows (its old and its new hash part, 7.5 MiB, besides what the
// script holds), and small otherwise, because the interpreter hashes long strings from a sample of their
// bytes: many long strings that differ only where the sample does not look share a hash chain, and each
// new one is compared with the chain byte by byte (counted, vantor_lua_memcmp in lua_state.cpp), so the
// work grows with the square of what the state holds.
inline constexpr std::size_t kLuaMemoryLimit = std::size_t{16} << 20;
// Bytes one top-level run or one entry call may allocate in all (what it frees is not given back): a
// loop of few instructions that each build a long string is bounded in time too (64 MiB of new blocks
// written once take a few hundredths of a second). Beyond it the allocation fails as Lua's memory error.
inline constexpr std::size_t kLuaAllocationBudget = std::size_t{64} << 20;

// Lua instructions one top-level run or one entry call may execute (about a hundredth of a second;
// every charge of work inside one instruction is counted in these, so that the costliest work a call
// can be charged for ends well within a fifth of the processor-time limit); beyond it the call fails
// with a run-time error. Behind the counts, each run or call also has a limit
// in processor time (seam/script_time_limits.h) that ends it with the same error, and beneath that
// its caller stops waiting for it (seam/script_threads.h).
inline constexpr std::int64_t kLuaInstructionBudget = 5'000'000;

// One global C function of a host. When data is not null the function gets it as its one upvalue
// (a light userdata): the built-in adapters find their table entry that way. When wrapper is not null
// the global is the wrapper instead, with the function (as a closure) as its one upvalue.
struct LuaGlobalFunction {
  const char* name;
  LuaFunction function;
  const void* data = nullptr;
  LuaFunction wrapper = nullptr;
};

// A new state with the capped allocator and the instruction hook, holding nothing yet; null when not even
// that could be allocated.
lua_State* NewLuaState();

// Closes a state made by NewLuaState (null is allowed). Code that the script left to run at collection
// gets no instruction budget, so closing always ends.
void CloseLuaState(lua_State* state);

// Registers the functions as globals in order, hands the model variables over as globals, then opens
// the string, base, table and math libraries and makes them safe. False (with the message in
// error, code -1) when the state ran out of memory.
bool PrepareLuaState(lua_State* state, std::span<const LuaGlobalFunction> functions, LuaHostError& error);

// Loads the source under the chunk name and runs its top level once. A text that starts with the byte
// of a compiled chunk (0x1B) is refused. False with code -1 and the message when it does not compile or
// its top level fails.
// Both run on a script thread (seam/script_threads.h), the parse included, and the caller waits only as
// long as the call's bound: past it the call ends with the budget's error and the state is no longer
// the caller's, which state is then set to null (the script thread closes it).
bool RunLuaSource(lua_State*& state, std::string_view source, const char* chunkName, LuaHostError& error);

// Calls one entry function of the script. The variables go in as globals before and come back after,
// also after a failed call, and are applied to the chips. An entry that the script does not define is
// no call and no error, except "OnFrame", which falls back to "main".
void CallLuaEntry(lua_State*& state, const char* name, LuaHostError& error);

// Raises the budget's error: for a built-in whose call was given up on (EnterProgram refused).
int LuaGivenUpError(lua_State* state);

// Counts work that a library function does in one instruction (bytes it builds or scans) against the
// running call's instruction budget; past it raises the run-time error. Call it only from a C function
// that the script called.
void ChargeLuaWork(lua_State* state, std::size_t bytes);

// Counts steps of work a library function does in one instruction (pattern attempts, comparisons,
// moved entries) against the running call's instruction budget, one step for one instruction; past it
// raises the run-time error. Call it only from a C function that the script called.
void ChargeLuaSteps(lua_State* state, std::int64_t steps);

// Steps the running call may still spend before its budget's error (0 once it is spent): what a built-in
// may let costly work take before doing it.
std::int64_t LuaStepsLeft(lua_State* state);

// Steps a whole collection of the state's garbage costs, by the blocks and the bytes it holds.
std::int64_t LuaCollectionSteps(lua_State* state);

// ChargeLuaSteps for the entry of one of our built-ins, which also looks at the processor time of the
// call at once: a built-in may do much work in one call.
void ChargeLuaBuiltin(lua_State* state, std::int64_t steps);

// Makes thread (a coroutine of the state, or the state itself) the one that runs, for the interpreter's
// own work to stop it at once when it spends the budget; returns the one before. The coroutine
// functions call it around each resume.
lua_State* SwapRunningLuaThread(lua_State* state, lua_State* thread);

// code := the code; text := the message and a line feed, the message cut to fit on a character boundary.
// Bytes of the message that are not well-formed UTF-8, and NULs, become U+FFFD each.
void SetLuaError(LuaHostError& error, std::int32_t code, std::string_view message);
inline void SetLuaLoadError(LuaHostError& error, std::string_view message) {
  SetLuaError(error, kLuaLoadFailed, message);
}

// Turns a Lua 5.1 status into the code the HUD shows (that of Lua 5.0: run-time error 1).
std::int32_t LuaStatusCode(int status);
