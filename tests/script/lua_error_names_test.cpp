// Errors from the library functions the hosts wrap or replace read as stock Lua 5.1 writes them: the
// function named as the script called it, after the script's chunk and line.
#include <string>

#include "lua_fixture.h"
#include "script/lua/lua_state.h"
#include "script/seam/script_state.h"

namespace {

using LuaErrorNamesTest = LuaHostTest;

// One failing call and the error text stock Lua 5.1 gives for it.
struct Case {
  const char* code;     // on line 2 of the chunk
  const char* message;  // stock Lua 5.1's, after "chunk:2: "
};

// The calls cover wrapped table, string, base and coroutine functions. The 'ins' case shows the
// reported name follows how the script called the function, not the library's name for it. In the
// sort case an order function that always returns true is run over 100 elements.
const Case kCases[] = {
    {"table.insert(nil, 1)", "bad argument #1 to 'insert' (table expected, got nil)"},
    {"table.insert({}, 1, 2, 3)", "wrong number of arguments to 'insert'"},
    {"local ins = table.insert ins(nil, 1)", "bad argument #1 to 'ins' (table expected, got nil)"},
    {"table.remove()", "bad argument #1 to 'remove' (table expected, got no value)"},
    {"table.concat({{}})", "invalid value (table) at index 1 in table for 'concat'"},
    {"table.concat({}, {})", "bad argument #2 to 'concat' (string expected, got table)"},
    {"table.sort(nil)", "bad argument #1 to 'sort' (table expected, got nil)"},
    {"table.sort({1}, 2)", "bad argument #2 to 'sort' (function expected, got number)"},
    {"local t = {} for i = 1, 100 do t[i] = i end table.sort(t, function() return true end)",
     "invalid order function for sorting"},
    {"table.maxn(nil)", "bad argument #1 to 'maxn' (table expected, got nil)"},
    {"table.foreach({}, 1)", "bad argument #2 to 'foreach' (function expected, got number)"},
    {"string.upper()", "bad argument #1 to 'upper' (string expected, got no value)"},
    {"('x'):rep()", "bad argument #1 to 'rep' (number expected, got no value)"},
    {"string.format('%d', 'x')", "bad argument #2 to 'format' (number expected, got string)"},
    {"string.char(256)", "bad argument #1 to 'char' (invalid value)"},
    {"string.sub()", "bad argument #1 to 'sub' (string expected, got no value)"},
    {"string.byte({})", "bad argument #1 to 'byte' (string expected, got table)"},
    {"unpack(nil)", "bad argument #1 to 'unpack' (table expected, got nil)"},
    {"select('x')", "bad argument #1 to 'select' (number expected, got string)"},
    {"select(0)", "bad argument #1 to 'select' (index out of range)"},
    {"collectgarbage('x')", "bad argument #1 to 'collectgarbage' (invalid option 'x')"},
    {"loadstring()", "bad argument #1 to 'loadstring' (string expected, got no value)"},
    {"print(setmetatable({}, {__tostring = function() return {} end}))",
     "'tostring' must return a string to 'print'"},
    {"coroutine.resume(1)", "bad argument #1 to 'resume' (coroutine expected)"},
    {"coroutine.wrap(print)", "bad argument #1 to 'wrap' (Lua function expected)"},
    {"xpcall(print)", "bad argument #2 to 'xpcall' (value expected)"},
};

TEST_F(LuaErrorNamesTest, WrappedFunctionsNameThemselvesAndTheCallersLine) {
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.code);
    const std::string source = std::string("function OnFrame()\n") + c.code + "\nend";
    ASSERT_NE(Create(source), nullptr) << g_Script.scriptError.Text();
    CallModelLua(g_Script.modelLua, "OnFrame");
    EXPECT_EQ(g_Script.scriptError.code, kLuaRuntimeError);
    // The model host names its chunk after the model file; the full text ends with a newline.
    EXPECT_EQ(g_Script.scriptError.Text(), std::string("[string \"test.txt\"]:2: ") + c.message + "\n");
    // The same source then runs in the scenario host, whose chunk is named System.vts. The message
    // must be identical after that prefix.
    g_Script.systemScriptText = source;
    ASSERT_EQ(StartScenario(), 0) << g_Script.systemError.Text();
    CallSystemLua("OnFrame");
    EXPECT_EQ(g_Script.systemError.Text(), std::string("[string \"System.vts\"]:2: ") + c.message + "\n");
  }
}

}  // namespace
