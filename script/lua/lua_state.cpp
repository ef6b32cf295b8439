#include "script/lua/lua_state.h"

#include <lua.hpp>

#include <clocale>
#include <cstdarg>
#include <cstdio>
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <string>

#include "model/model_variables.h"
#include "base/check.h"
#include "script/lua/lua_sandbox.h"
#include "script/lua/lua_variables.h"
#include "script/seam/script_threads.h"
#include "script/seam/script_time_limits.h"

namespace {

constexpr char kRanTooLong[] = "the script ran too long";

// Instructions between two looks at the budget.
constexpr int kHookInterval = 1000;

// What one state keeps beside Lua: its memory account and its instruction budget. It is the
// allocator's user data, so every thread of the state reaches it.
struct LuaStateContext {
  std::size_t used = 0;
  std::int64_t blocks = 0;    // blocks held
  std::size_t allocated = 0;  // since the run or call started
  std::int64_t steps = 0;
  int callDepth = 0;  // entry calls and runs in progress in this state
  lua_State* runningThread = nullptr;  // the state or the coroutine that runs, while a call is in progress
  ScriptTimeBackstop backstop;  // the processor time of the run or call
};

// The budget of the run or entry call in progress on this thread, if any: the string comparisons of
// the interpreter count against it (see vantor_lua_strcoll below).
thread_local LuaStateContext* t_runningBudget = nullptr;

LuaStateContext& Context(lua_State* state) {
  void* data = nullptr;
  lua_getallocf(state, &data);
  return *static_cast<LuaStateContext*>(data);
}

void CountHook(lua_State* state, lua_Debug*);

// Weights toward the next look at the processor time (script_time_limits.h): the hook looks every
// time it runs, a charge or an allocation every few dozen times.
constexpr int kBackstopWeightOfHook = kScriptTimeLookInterval;
constexpr int kBackstopWeightOfCharge = kScriptTimeLookInterval / 64;

// Steps charged for each block allocated or grown: with the collection it makes necessary (which walks
// what the state holds, a few megabytes that no cache keeps), a small object costs far more time than an
// instruction, and a loop of few instructions can make millions.
constexpr std::int64_t kStepsPerAllocation = 32;

// Lua's allocator contract: nsize 0 frees; growing may fail (Lua then raises its memory error);
// shrinking never fails. A budget spent by an allocation cannot be raised here: the thread that runs
// fails at its next instruction.
void* CappedAllocate(void* data, void* block, std::size_t oldSize, std::size_t newSize) {
  auto& context = *static_cast<LuaStateContext*>(data);
  if (newSize == 0) {
    if (block != nullptr) --context.blocks;
    std::free(block);
    context.used -= oldSize;
    return nullptr;
  }
  if (newSize > oldSize) {
    const std::size_t growth = newSize - oldSize;
    if (growth > kLuaMemoryLimit - context.used) return nullptr;
    if (growth > kLuaAllocationBudget - std::min(context.allocated, kLuaAllocationBudget)) return nullptr;
    context.allocated += growth;
    context.steps += kStepsPerAllocation;
    if (context.steps <= kLuaInstructionBudget && context.backstop.Passed(kBackstopWeightOfCharge))
      context.steps = kLuaInstructionBudget + 1;
    if (context.steps > kLuaInstructionBudget && context.runningThread != nullptr)
      lua_sethook(context.runningThread, CountHook, LUA_MASKCOUNT, 1);
  }
  void* moved = std::realloc(block, newSize);
  if (moved == nullptr) return newSize <= oldSize ? block : nullptr;
  if (block == nullptr) ++context.blocks;
  context.used = context.used - oldSize + newSize;
  return moved;
}

// Counts instructions against the budget; past it every instruction of the thread fails, so that a
// script that catches the error with pcall cannot go on.
// The processor-time backstop counts as the budget spent: the same error, and no pcall gets past it.
void CountHook(lua_State* state, lua_Debug*) {
  LuaStateContext& context = Context(state);
  context.steps += kHookInterval;
  if (context.steps <= kLuaInstructionBudget && context.backstop.Passed(kBackstopWeightOfHook))
    context.steps = kLuaInstructionBudget + 1;
  if (context.steps > kLuaInstructionBudget) {
    lua_sethook(state, CountHook, LUA_MASKCOUNT, 1);
    luaL_error(state, "%s", kRanTooLong);
  }
}

// Bytes a library function handles for one instruction of the budget.
constexpr std::size_t kBytesPerInstruction = 32;

// The interpreter's own string work is counted without raising the error (see vantor_lua_strcoll): a
// call that spent the budget in its last instructions ends without the hook's look, and fails here.
bool BudgetSpent(lua_State* state) { return Context(state).steps > kLuaInstructionBudget; }

void StartBudget(lua_State* state) {
  Context(state).steps = 0;
  Context(state).allocated = 0;
  Context(state).backstop.Start(ScriptCallDeadline());
  lua_sethook(state, CountHook, LUA_MASKCOUNT, kHookInterval);
}

void ExhaustBudget(lua_State* state) {
  Context(state).steps = kLuaInstructionBudget + 1;
  lua_sethook(state, CountHook, LUA_MASKCOUNT, 1);
}

// Every host operation on a state runs in protected mode, so this is never reached; were it reached,
// Lua would go on past an error it cannot throw.
int Panic(lua_State* state) {
  std::fprintf(stderr, "Lua error outside a protected call: %s\n",
               lua_type(state, -1) == LUA_TSTRING ? lua_tostring(state, -1) : "?");
  std::abort();
}

// The message of a failed call on top of the stack, read without converting anything (a conversion
// would allocate outside protected mode).
std::string_view ErrorMessage(lua_State* state, char (&scratch)[64]) {
  switch (lua_type(state, -1)) {
    case LUA_TSTRING: {
      std::size_t length = 0;
      const char* text = lua_tolstring(state, -1, &length);
      return {text, length};
    }
    case LUA_TNUMBER:
      std::snprintf(scratch, sizeof scratch, "%.14g", lua_tonumber(state, -1));
      return scratch;
    default:
      std::snprintf(scratch, sizeof scratch, "(error object is a %s value)",
                    lua_typename(state, lua_type(state, -1)));
      return scratch;
  }
}

struct PrepareJob {
  std::span<const LuaGlobalFunction> functions;
};

int ProtectedPrepare(lua_State* state) {
  const auto& job = *static_cast<const PrepareJob*>(lua_touserdata(state, 1));
  for (const LuaGlobalFunction& function : job.functions) {
    lua_pushstring(state, function.name);
    if (function.data != nullptr) {
      lua_pushlightuserdata(state, const_cast<void*>(function.data));
      lua_pushcclosure(state, function.function, 1);
    } else {
      lua_pushcfunction(state, function.function);
    }
    if (function.wrapper != nullptr) lua_pushcclosure(state, function.wrapper, 1);
    lua_rawset(state, LUA_GLOBALSINDEX);
  }
  PushVariablesRaw(state);
  // The library openers must be called through Lua in 5.1.
  const struct {
    LuaFunction open;
    const char* name;
  } libraries[] = {{luaopen_string, LUA_STRLIBNAME},
                   {luaopen_base, ""},
                   {luaopen_table, LUA_TABLIBNAME},
                   {luaopen_math, LUA_MATHLIBNAME}};
  for (const auto& library : libraries) {
    lua_pushcfunction(state, library.open);
    lua_pushstring(state, library.name);
    lua_call(state, 1, 0);
  }
  ApplyLuaSandbox(state);
  return 0;
}

// Keeps the depth of calls in progress, so that closing a state from inside its own call is caught,
// and makes the state's budget the running one for as long as the call lasts (a scenario call may run
// a model's top level inside it).
class CallScope {
 public:
  explicit CallScope(lua_State* state)
      : state_(state), outer_(t_runningBudget), outerThread_(Context(state).runningThread) {
    ++Context(state).callDepth;
    Context(state).runningThread = state;
    t_runningBudget = &Context(state);
  }
  ~CallScope() {
    --Context(state_).callDepth;
    Context(state_).runningThread = outerThread_;
    t_runningBudget = outer_;
  }
  CallScope(const CallScope&) = delete;
  CallScope& operator=(const CallScope&) = delete;

 private:
  lua_State* state_;
  LuaStateContext* outer_;
  lua_State* outerThread_;
};

struct EntryJob {
  const char* name;
  LuaHostError& error;
  bool called = false;
};

// Looks the entry up (raw: a metatable on the globals cannot step in) and calls it; the outcome goes
// into the job's error.
int ProtectedCallEntry(lua_State* state) {
  auto& job = *static_cast<EntryJob*>(lua_touserdata(state, 1));
  lua_pushstring(state, job.name);
  lua_rawget(state, LUA_GLOBALSINDEX);
  // nil, booleans, numbers and strings hold no object to call.
  if (lua_type(state, -1) <= LUA_TSTRING && lua_type(state, -1) != LUA_TLIGHTUSERDATA) {
    lua_pop(state, 1);
    if (std::strcmp(job.name, "OnFrame") != 0) return 0;
    lua_pushstring(state, "main");
    lua_rawget(state, LUA_GLOBALSINDEX);
  }
  job.called = true;
  StartBudget(state);
  const int status = lua_pcall(state, 0, 0, 0);
  job.error.code = LuaStatusCode(status);
  if (status != 0) {
    char scratch[64];
    SetLuaError(job.error, job.error.code, ErrorMessage(state, scratch));
  } else if (BudgetSpent(state)) {
    SetLuaError(job.error, kLuaRuntimeError, kRanTooLong);
  }
  return 0;
}

}  // namespace

namespace {

// Length of the well-formed UTF-8 character at the start of text (1 to 4), or 0 when its first bytes
// are no such character: a stray continuation byte, a sequence cut short, an overlong form, a
// surrogate or a code point beyond U+10FFFF. A NUL is not taken either, since it would end the text.
std::size_t Utf8CharacterLength(std::string_view text) {
  const auto byte = [&text](std::size_t i) { return static_cast<unsigned char>(text[i]); };
  const unsigned char lead = byte(0);
  if (lead == 0) return 0;
  if (lead < 0x80) return 1;
  std::size_t length = 0;
  unsigned char low = 0x80, high = 0xBF;  // the range of the second byte
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    if (lead == 0xE0) low = 0xA0;
    if (lead == 0xED) high = 0x9F;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    if (lead == 0xF0) low = 0x90;
    if (lead == 0xF4) high = 0x8F;
  } else {
    return 0;
  }
  if (text.size() < length || byte(1) < low || byte(1) > high) return 0;
  for (std::size_t i = 2; i < length; ++i)
    if ((byte(i) & 0xC0) != 0x80) return 0;
  return length;
}

constexpr std::string_view kReplacementCharacter = "\xEF\xBF\xBD";  // U+FFFD

}  // namespace

void SetLuaError(LuaHostError& error, std::int32_t code, std::string_view message) {
  constexpr std::size_t kRoom = LuaHostError::kTextSize - 2;  // the line feed and the NUL
  // Whole characters only; each byte that starts no well-formed character (a NUL included) shows as
  // U+FFFD, so a message in another encoding still shows, and nothing after a NUL is lost.
  char text[LuaHostError::kTextSize];
  std::size_t length = 0;
  while (!message.empty()) {
    const std::size_t character = Utf8CharacterLength(message);
    const std::string_view piece = character > 0 ? message.substr(0, character) : kReplacementCharacter;
    if (length + piece.size() > kRoom) break;
    std::memcpy(text + length, piece.data(), piece.size());
    length += piece.size();
    message.remove_prefix(character > 0 ? character : 1);
  }
  text[length] = '\n';
  error.Set(code, std::string_view(text, length + 1));
}

std::int32_t LuaStatusCode(int status) {
  switch (status) {
    case 0: return kLuaOk;
    case LUA_ERRSYNTAX: return kLuaSyntaxError;
    case LUA_ERRMEM: return kLuaMemoryError;
    case LUA_ERRERR: return kLuaHandlerError;
    default: return kLuaRuntimeError;  // LUA_ERRRUN
  }
}

lua_State* NewLuaState() {
  // Lua reads and writes numbers with the C library (tonumber, tostring, string.format), which follow
  // LC_NUMERIC; the toolkit sets the C locale from the user's environment at start. Numbers are always
  // read and written with a point here, so only that category is held at "C".
  // Set only when it differs: a script thread given up on may still be reading numbers.
  const char* numeric = std::setlocale(LC_NUMERIC, nullptr);
  if (numeric == nullptr || std::strcmp(numeric, "C") != 0) std::setlocale(LC_NUMERIC, "C");
  auto* context = new (std::nothrow) LuaStateContext;
  if (context == nullptr) return nullptr;
  lua_State* state = lua_newstate(CappedAllocate, context);
  if (state == nullptr) {
    delete context;
    return nullptr;
  }
  lua_atpanic(state, Panic);
  StartBudget(state);
  return state;
}

void CloseLuaState(lua_State* state) {
  if (state == nullptr) return;
  LuaStateContext* context = &Context(state);
  VANTOR_CHECK(context->callDepth == 0);  // a state is never closed from inside its own call
  ExhaustBudget(state);  // collection metamethods that would loop fail at once
  lua_close(state);
  delete context;
}

void ChargeLuaWork(lua_State* state, std::size_t bytes) {
  ChargeLuaSteps(state, static_cast<std::int64_t>(std::min<std::size_t>(bytes / kBytesPerInstruction, kLuaInstructionBudget)));
}

namespace {
void Charge(lua_State* state, std::int64_t steps, int backstopWeight) {
  LuaStateContext& context = Context(state);
  context.steps += std::clamp<std::int64_t>(steps, 0, kLuaInstructionBudget + 1);
  if (context.steps <= kLuaInstructionBudget && context.backstop.Passed(backstopWeight))
    context.steps = kLuaInstructionBudget + 1;
  if (context.steps > kLuaInstructionBudget) {
    lua_sethook(state, CountHook, LUA_MASKCOUNT, 1);
    luaL_error(state, "%s", kRanTooLong);
  }
}
}  // namespace

void ChargeLuaSteps(lua_State* state, std::int64_t steps) { Charge(state, steps, kBackstopWeightOfCharge); }

std::int64_t LuaStepsLeft(lua_State* state) {
  return std::max<std::int64_t>(kLuaInstructionBudget - Context(state).steps, 0);
}

namespace {
// What a whole collection walks: every object is marked or swept, and the tables' slots are read one by
// one; the bytes of a text or a userdata are never read, so the bytes held are charged far below the
// objects, at the rate of a table's array.
constexpr std::int64_t kCollectionStepsPerBlock = 16;
constexpr std::int64_t kCollectedBytesPerStep = 32;
}  // namespace

std::int64_t LuaCollectionSteps(lua_State* state) {
  const LuaStateContext& context = Context(state);
  return context.blocks * kCollectionStepsPerBlock + static_cast<std::int64_t>(context.used) / kCollectedBytesPerStep;
}

void ChargeLuaBuiltin(lua_State* state, std::int64_t steps) { Charge(state, steps, kBackstopWeightOfHook); }

// The interpreter's own work over whole strings inside one instruction, which no library function
// wraps: Lua is linked with its calls of strcoll (the order of two strings, for <, <=, >, >= and
// table.sort), memcmp (the comparison of a new string with those of the same hash as it is interned),
// sprintf (a number written as text) and strtod and strtoul (a number read from text) renamed to the
// functions below. Each counts its work against the running call's budget and cannot raise the error
// where it is: it stops the running thread at its next instruction instead. Outside any call they are
// the C library's functions.
namespace {

// Counts steps against the running budget; true when the budget is spent, and then the thread that
// runs fails at its next instruction.
bool ChargeRunning(std::int64_t steps) {
  LuaStateContext* context = t_runningBudget;
  if (context == nullptr) return false;
  context->steps += std::clamp<std::int64_t>(steps, 0, kLuaInstructionBudget + 1);
  if (context->steps <= kLuaInstructionBudget && context->backstop.Passed(kBackstopWeightOfCharge))
    context->steps = kLuaInstructionBudget + 1;
  if (context->steps <= kLuaInstructionBudget) return false;
  if (context->runningThread != nullptr) lua_sethook(context->runningThread, CountHook, LUA_MASKCOUNT, 1);
  return true;
}

std::int64_t Steps(std::size_t bytes, std::size_t bytesPerStep) {
  return static_cast<std::int64_t>(std::min<std::size_t>(bytes / bytesPerStep, kLuaInstructionBudget + 1));
}

// One call of strcoll: Lua compares strings with NULs in them piece by piece, a call for each piece.
constexpr std::int64_t kStepsPerComparisonCall = 16;
// Writing one number as text costs about as much as 64 instructions.
constexpr std::int64_t kStepsPerFormattedItem = 64;
// Reading a number skips the white space around it byte by byte, a step for each byte.
constexpr std::size_t kReadBytesPerStep = 1;

}  // namespace

// The order depends on the locale, whose comparison may take several steps for each byte: a step for
// each byte of the shorter string bounds it. Once the budget is spent the answer comes at once, without
// reading the strings: the script fails at its next instruction, and a pcall cannot get it past that.
extern "C" int vantor_lua_strcoll(const char* left, const char* right) {
  if (t_runningBudget == nullptr) return std::strcoll(left, right);
  if (t_runningBudget->steps > kLuaInstructionBudget) return 1;
  std::size_t shorter = 0;  // the length of the shorter string, without reading the longer past it
  while (left[shorter] != '\0' && right[shorter] != '\0') ++shorter;
  if (ChargeRunning(kStepsPerComparisonCall + Steps(shorter, 1))) return 1;
  return std::strcoll(left, right);
}

extern "C" int vantor_lua_memcmp(const void* left, const void* right, std::size_t bytes) {
  ChargeRunning(Steps(bytes, kBytesPerInstruction));
  return std::memcmp(left, right, bytes);
}

// The fortified sprintf's arguments: size is that of the buffer, or SIZE_MAX when not known.
extern "C" int vantor_lua_sprintf_chk(char* out, int, std::size_t size, const char* format, ...) {
  ChargeRunning(kStepsPerFormattedItem);
  va_list arguments;
  va_start(arguments, format);
  const int written = size == SIZE_MAX ? std::vsprintf(out, format, arguments)
                                       : std::vsnprintf(out, size, format, arguments);
  va_end(arguments);
  return written;
}

namespace {

// Once the budget is spent, a text at least this long is not read as a number: one library call may
// convert thousands of long texts (math.max, string.char, string.format), and the script fails at its
// next instruction anyway.
constexpr std::size_t kLongNumberText = 4096;
constexpr char kNoText[] = "";  // where such a reading ends; only read

// True (with the reading ended at once) when the budget is spent and the text is long. The number read
// is then 0: Lua takes the reading as whole, since it ends at a NUL.
bool SkipLongNumberText(const char* text, char** end) {
  if (t_runningBudget == nullptr || t_runningBudget->steps <= kLuaInstructionBudget) return false;
  if (strnlen(text, kLongNumberText) < kLongNumberText) return false;
  if (end != nullptr) *end = const_cast<char*>(kNoText);
  return true;
}

}  // namespace

// The reading and the white space around the number (which Lua skips itself) cover the whole string.
extern "C" double vantor_lua_strtod(const char* text, char** end) {
  if (SkipLongNumberText(text, end)) return 0;
  ChargeRunning(Steps(std::strlen(text), kReadBytesPerStep));
  return std::strtod(text, end);
}

extern "C" unsigned long vantor_lua_strtoul(const char* text, char** end, int base) {
  if (SkipLongNumberText(text, end)) return 0;
  ChargeRunning(Steps(std::strlen(text), kReadBytesPerStep));
  return std::strtoul(text, end, base);
}

lua_State* SwapRunningLuaThread(lua_State* state, lua_State* thread) {
  lua_State*& running = Context(state).runningThread;
  lua_State* outer = running;
  running = thread;
  return outer;
}

bool PrepareLuaState(lua_State* state, std::span<const LuaGlobalFunction> functions, LuaHostError& error) {
  PrepareJob job{functions};
  StartBudget(state);
  const int status = lua_cpcall(state, ProtectedPrepare, &job);
  if (status == 0) return true;
  char scratch[64];
  SetLuaLoadError(error, ErrorMessage(state, scratch));
  lua_pop(state, 1);
  return false;
}

namespace {

bool RunSourceHere(lua_State* state, std::string_view source, const char* chunkName, LuaHostError& error) {
  const int top = lua_gettop(state);
  int status = 0;
  if (!source.empty() && source.front() == LUA_SIGNATURE[0]) {
    lua_pushstring(state, "binary chunks are not loaded");  // cannot fail: the text is a fixed string
    status = LUA_ERRSYNTAX;
  } else {
    StartBudget(state);
    status = luaL_loadbuffer(state, source.data(), source.size(), chunkName);
    if (status == 0) {
      CallScope scope(state);
      status = lua_pcall(state, 0, 0, 0);
    }
  }
  if (status == 0 && BudgetSpent(state)) {
    SetLuaLoadError(error, kRanTooLong);
    return false;
  }
  if (status == 0) return true;
  char scratch[64];
  SetLuaLoadError(error, ErrorMessage(state, scratch));
  lua_settop(state, top);
  return false;
}

// The variables go in and come back inside the program; a call given up on stops where it is.
void CallEntryHere(lua_State* state, const char* name, LuaHostError& error) {
  const int top = lua_gettop(state);
  StartBudget(state);
  if (!EnterProgram()) return;
  const bool pushed = PushVariables(state);
  LeaveProgram();
  if (!pushed) {
    SetLuaError(error, kLuaMemoryError, "not enough memory");
    return;
  }
  EntryJob job{name, error};
  int status = 0;
  {
    CallScope scope(state);
    status = lua_cpcall(state, ProtectedCallEntry, &job);
  }
  if (status != 0) {  // the look-up itself ran out of memory
    char scratch[64];
    SetLuaError(error, LuaStatusCode(status), ErrorMessage(state, scratch));
  }
  lua_settop(state, top);
  if (!job.called && status == 0) return;  // a missing entry: no call, no read-back
  if (!EnterProgram()) return;
  PullVariables(state);
  ApplyVariables(g_ModelTables);
  LeaveProgram();
}

// What a new call finds when too many calls given up on still run.
constexpr char kThreadsBusy[] = "the script did not start: scripts that ran too long are still running";

// One run or call of a state on a script thread. It works on its own copy of the caller's error, which
// the caller takes back when the call ends; a call given up on closes its state on its own thread.
class LuaTask : public ScriptTask {
 public:
  LuaTask(lua_State* state, const LuaHostError& error) : state_(state), error_(error) {}
  void Release() override { CloseLuaState(state_); }

  lua_State* State() const { return state_; }
  const LuaHostError& Error() const { return error_; }

 protected:
  lua_State* const state_;
  LuaHostError error_;
};

class SourceTask final : public LuaTask {
 public:
  SourceTask(lua_State* state, const LuaHostError& error, std::string_view source, const char* chunkName)
      : LuaTask(state, error), source_(source), chunkName_(chunkName) {}
  void Run() override { ok_ = RunSourceHere(state_, source_, chunkName_.c_str(), error_); }
  bool Ok() const { return ok_; }

 private:
  const std::string source_;  // copies: the caller's may change once it stops waiting
  const std::string chunkName_;
  bool ok_ = false;
};

class EntryTask final : public LuaTask {
 public:
  EntryTask(lua_State* state, const LuaHostError& error, const char* name) : LuaTask(state, error), name_(name) {}
  void Run() override { CallEntryHere(state_, name_.c_str(), error_); }

 private:
  const std::string name_;
};

// Runs the task on a script thread. Given up on, the caller's pointer to the state is cleared (the
// state is no longer the caller's). A call made from a script's own call counts toward it: the time
// it took comes off the running call's limit, and one given up on ends the running call as well.
ScriptCallEnd RunLuaTask(const std::shared_ptr<LuaTask>& task, lua_State*& state) {
  const ScriptCallEnd end = RunScriptCall(task);
  if (end == ScriptCallEnd::kGivenUp && state == task->State()) state = nullptr;
  if (LuaStateContext* running = t_runningBudget) {
    running->backstop.Start(ScriptCallDeadline());
    if (end == ScriptCallEnd::kGivenUp) ChargeRunning(kLuaInstructionBudget + 1);
  }
  return end;
}

}  // namespace

bool RunLuaSource(lua_State*& state, std::string_view source, const char* chunkName, LuaHostError& error) {
  const auto task = std::make_shared<SourceTask>(state, error, source, chunkName);
  switch (RunLuaTask(task, state)) {
    case ScriptCallEnd::kDone:
      error = task->Error();
      return task->Ok();
    case ScriptCallEnd::kGivenUp:
      SetLuaLoadError(error, kRanTooLong);
      return false;
    case ScriptCallEnd::kRefused:
      SetLuaLoadError(error, kThreadsBusy);
      return false;
  }
  return false;
}

void CallLuaEntry(lua_State*& state, const char* name, LuaHostError& error) {
  const auto task = std::make_shared<EntryTask>(state, error, name);
  switch (RunLuaTask(task, state)) {
    case ScriptCallEnd::kDone: error = task->Error(); return;
    case ScriptCallEnd::kGivenUp: SetLuaError(error, kLuaRuntimeError, kRanTooLong); return;
    case ScriptCallEnd::kRefused: SetLuaError(error, kLuaRuntimeError, kThreadsBusy); return;
  }
}

int LuaGivenUpError(lua_State* state) { return luaL_error(state, "%s", kRanTooLong); }
