#include "script/lua_state.h"

#include <lua.hpp>

#include <clocale>
#include <cstdio>
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>

#include "model/model_variables.h"
#include "base/check.h"
#include "script/lua_sandbox.h"
#include "script/lua_variables.h"

namespace {

// Instructions between two looks at the budget.
constexpr int kHookInterval = 1000;

// What one state keeps beside Lua: its memory account and its instruction budget. It is the
// allocator's user data, so every thread of the state reaches it.
struct LuaStateContext {
  std::size_t used = 0;
  std::size_t allocated = 0;  // since the run or call started
  std::int64_t steps = 0;
  int callDepth = 0;  // entry calls and runs in progress in this state
};

LuaStateContext& Context(lua_State* state) {
  void* data = nullptr;
  lua_getallocf(state, &data);
  return *static_cast<LuaStateContext*>(data);
}

// Lua's allocator contract: nsize 0 frees; growing may fail (Lua then raises its memory error);
// shrinking never fails.
void* CappedAllocate(void* data, void* block, std::size_t oldSize, std::size_t newSize) {
  auto& context = *static_cast<LuaStateContext*>(data);
  if (newSize == 0) {
    std::free(block);
    context.used -= oldSize;
    return nullptr;
  }
  if (newSize > oldSize) {
    const std::size_t growth = newSize - oldSize;
    if (growth > kLuaMemoryLimit - context.used) return nullptr;
    if (growth > kLuaAllocationBudget - std::min(context.allocated, kLuaAllocationBudget)) return nullptr;
    context.allocated += growth;
  }
  void* moved = std::realloc(block, newSize);
  if (moved == nullptr) return newSize <= oldSize ? block : nullptr;
  context.used = context.used - oldSize + newSize;
  return moved;
}

// Counts instructions against the budget; past it every instruction of the thread fails, so that a
// script that catches the error with pcall cannot go on.
void CountHook(lua_State* state, lua_Debug*) {
  LuaStateContext& context = Context(state);
  context.steps += kHookInterval;
  if (context.steps > kLuaInstructionBudget) {
    lua_sethook(state, CountHook, LUA_MASKCOUNT, 1);
    luaL_error(state, "the script ran too long");
  }
}

// Bytes a library function handles for one instruction of the budget.
constexpr std::size_t kBytesPerInstruction = 32;

void StartBudget(lua_State* state) {
  Context(state).steps = 0;
  Context(state).allocated = 0;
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

// Keeps the depth of calls in progress, so that closing a state from inside its own call is caught.
class CallScope {
 public:
  explicit CallScope(lua_State* state) : state_(state) { ++Context(state).callDepth; }
  ~CallScope() { --Context(state_).callDepth; }
  CallScope(const CallScope&) = delete;
  CallScope& operator=(const CallScope&) = delete;

 private:
  lua_State* state_;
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
  }
  return 0;
}

}  // namespace

void SetLuaError(LuaHostError& error, std::int32_t code, std::string_view message) {
  constexpr std::size_t kRoom = LuaHostError::kTextSize - 2;  // the line feed and the NUL
  std::size_t length = message.size();
  if (length > kRoom) {
    length = kRoom;
    // Back over UTF-8 continuation bytes (10xxxxxx) to the start of the character that would be cut.
    while (length > 0 && (static_cast<unsigned char>(message[length]) & 0xC0) == 0x80) --length;
  }
  char text[LuaHostError::kTextSize];
  if (length > 0) std::memcpy(text, message.data(), length);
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
  std::setlocale(LC_NUMERIC, "C");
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

void ChargeLuaSteps(lua_State* state, std::int64_t steps) {
  LuaStateContext& context = Context(state);
  context.steps += std::clamp<std::int64_t>(steps, 0, kLuaInstructionBudget + 1);
  if (context.steps > kLuaInstructionBudget) {
    lua_sethook(state, CountHook, LUA_MASKCOUNT, 1);
    luaL_error(state, "the script ran too long");
  }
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

bool RunLuaSource(lua_State* state, std::string_view source, const char* chunkName, LuaHostError& error) {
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
  if (status == 0) return true;
  char scratch[64];
  SetLuaLoadError(error, ErrorMessage(state, scratch));
  lua_settop(state, top);
  return false;
}

void CallLuaEntry(lua_State* state, const char* name, LuaHostError& error) {
  const int top = lua_gettop(state);
  StartBudget(state);
  if (!PushVariables(state)) {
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
  PullVariables(state);
  ApplyVariables();
}
