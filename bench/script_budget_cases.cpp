// A bounded run over the most costly scripts we know of: Lua entry calls in the model host and the
// scenario host, and SCRIPT-block runs, each made to spend its whole budget on work done inside one
// library call or one statement. Every entry call must end within 0.5 s of wall time with its error.
// Each case runs in a child process of its own, killed when it runs past the limit (default 30 s), so
// that a case that is not bounded shows as such instead of holding the run. Then the cost of the
// ordinary scripts: the start scenario and the example models, microseconds per call.
//   build/bench/script_budget_cases [seconds per case] [case name filter, or "ordinary" for those only]
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "assets/resource_set.h"
#include "model/model_reader.h"
#include "script/lua/lua_model_host.h"
#include "script/lua/lua_scenario_host.h"
#include "script/lua/lua_script_shell.h"
#include "script/block/script_block_interpreter.h"
#include "script/seam/script_error.h"

namespace {

using Clock = std::chrono::steady_clock;

enum class Host { kModel, kScenario, kScript };

struct Case {
  const char* name;
  Host host;
  std::string source;  // Lua: the body of OnFrame; SCRIPT: the whole block
  int calls = 1;       // entry calls (OnFrame, or SCRIPT runs) one after the other
};

constexpr const char* kModelText =
    "Val {\n A(default=0, min=-100, max=100)\n SPEED(default=1)\n}\nKey {\n}\n"
    "Body {\n Core() {\n  N:Chip(power=A) {\n  }\n }\n}\n";

// A SCRIPT line of `terms` terms "1+1+...+1" assigned to A, run again and again by a GOTO.
std::string ScriptTermsLoop(int terms) {
  std::string text = "LABEL L A = 1";
  for (int i = 1; i < terms; ++i) text += "+1";
  return text + " GOTO L";
}

// 200 symbols of 200-character names that differ only in their last two characters, then a loop
// reading the last one made; within the 65,535 bytes of a model's script.
std::string ScriptLongNamesLoop() {
  std::string text;
  const std::string stem(198, 'N');
  auto name = [&stem](int i) { return stem + static_cast<char>('A' + i / 26) + static_cast<char>('A' + i % 26); };
  for (int i = 0; i < 200; ++i) text += name(i) + "=1 ";
  text += "LABEL L ";
  for (int i = 0; i < 40; ++i) text += "B=" + name(199) + "+" + name(199) + " ";
  return text + "GOTO L";
}

std::vector<Case> Cases() {
  std::vector<Case> cases;
  auto both = [&cases](const char* name, std::string body, int calls = 1) {
    cases.push_back({name, Host::kModel, body, calls});
    cases.push_back({name, Host::kScenario, std::move(body), calls});
  };
  // For scale: the budget spent on the cheapest and on ordinary instructions.
  both("empty loop", "while true do end");
  both("arithmetic and a table in a loop", "local t = {} local i = 0 while true do i = i + 1 t[i % 100 + 1] = i * 2 end");
  both("new tables in a loop", "while true do local t = {} end");
  both("pcall of sort over a new table with a metatable, in a loop",
       "while true do pcall(table.sort, setmetatable({}, {__index = function() return 1 end})) end");
  // Patterns: each attempt and backtrack happens inside one call.
  both("find .-.-.-b over 1,000 a", "string.find(('a'):rep(1000), '.-.-.-b')");
  both("find (a?)^28 a^28 over 28 a", "string.find(('a'):rep(28), ('a?'):rep(28)..('a'):rep(28))");
  both("find .-.-b over 600 a, every frame", "local s = ('a'):rep(600) while true do string.find(s, '.-.-b') end");
  both("gsub a*a*a*a*a*b over 1 MB", "local s = ('a'):rep(2^20) s:gsub('a*a*a*a*a*b', '')");
  both("gsub of a 1 MB text in a loop", "local s = ('ab'):rep(2^19) while true do s:gsub('a', 'a') end");
  both("plain find of a long needle in a loop",
       "local s = ('a'):rep(2^21) local p = ('a'):rep(4000)..'b' while true do string.find(s, p, 1, true) end");
  // Library functions that work over whole tables or texts.
  both("sort 200,000 numbers in a loop",
       "local t = {} for i = 1, 200000 do t[i] = (i * 7919) % 200000 end while true do table.sort(t) end");
  both("sort 100,000 copies of one 1 MB text",
       "local s = ('a'):rep(2^20) local t = {} for i = 1, 100000 do t[i] = s end table.sort(t)");
  both("insert at 1 in a loop", "local t = {} while true do table.insert(t, 1, 1) end");
  both("remove at 1 in a loop",
       "local t = {} for i = 1, 200000 do t[i] = i end while true do table.remove(t, 1) t[#t + 1] = 1 end");
  both("concat of 100,000 entries in a loop",
       "local t = {} for i = 1, 100000 do t[i] = 'x' end while true do table.concat(t) end");
  both("concat of 16 KB entries with a long separator in a loop",
       "local t = {} for i = 1, 64 do t[i] = ('x'):rep(2^14) end local sep = ('y'):rep(2^14) "
       "while true do table.concat(t, sep) end");
  both("maxn and foreachi with a library function, 100,000 entries, in a loop",
       "local t = {} for i = 1, 100000 do t[i] = i end while true do table.maxn(t) table.foreachi(t, type) end");
  both("loadstring of a 256 KB text in a loop", "local s = ('x=1 '):rep(2^16) while true do loadstring(s) end");
  both("load of a 256 KB text from a reader in a loop",
       "local s = ('x=1 '):rep(2^16) while true do local given = false "
       "load(function() if given then return nil end given = true return s end) end");
  both("format %s of a 1 MB text in a loop", "local s = ('a'):rep(2^20) while true do string.format('%s', s) end");
  both("upper, lower, reverse of 1 MB in a loop",
       "local s = ('a'):rep(2^20) while true do s:upper() s:lower() s:reverse() end");
  both("byte of 7,000 characters in a loop", "local s = ('a'):rep(2^20) while true do s:byte(1, 7000) end");
  both("char of many codes in a loop",
       "local t = {} for i = 1, 7000 do t[i] = 65 end while true do string.char(unpack(t)) end");
  both("sub of 2 MB in a loop", "local s = ('a'):rep(2^21) while true do local x = s:sub(2) end");
  both("unpack and select('#') of 7,000 values in a loop",
       "local t = {} for i = 1, 7000 do t[i] = i end while true do select('#', unpack(t)) end");
  both("tostring and tonumber of long texts in a loop",
       "local s = (' '):rep(2^21)..'1' while true do tonumber(s) tostring(s) end");
  both("a long text of a number in arithmetic, in a loop",
       "local s = '1'..(' '):rep(2^21) while true do local x = s + 1 end");
  both("the same in a coroutine",
       "local s = '1'..(' '):rep(2^21) coroutine.wrap(function() while true do local x = s + 1 end end)()");
  both("collectgarbage with 3 MB held, in a loop",
       "local t = {} for i = 1, 50000 do t[i] = {} end while true do collectgarbage() end");
  // The interpreter's own operators.
  both("< of two 1.5 MB texts in a loop",
       "local a = ('a'):rep(1.5 * 2^20) local b = ('a'):rep(1.5 * 2^20 - 1)..'b' while true do local x = a < b end");
  both("< of a short text and a 2 MB text in a loop",
       "local a, b = 'a', ('a'):rep(2^21) while true do local x = a < b local y = b < a end");
  both("<= of one 2 MB text with itself in a loop", "local a = ('a'):rep(2^21) while true do local x = a <= a end");
  both("< of a text of 2 MB of NULs with itself", "local a = ('\\0'):rep(2^21) while true do local x = a < a end");
  both(".. of 150 numbers in one instruction, in a loop",
       "local n = 1.2345678901234 while true do local x = " + [] {
         std::string e = "n";
         for (int i = 1; i < 150; ++i) e += "..n";
         return e;
       }() + " end");
  both("concat of 7,000 numbers and format of 7,000 numbers in a loop",
       "local t = {} for i = 1, 7000 do t[i] = i + 0.123456789 end local f = ('%.14g'):rep(7000) "
       "while true do table.concat(t) string.format(f, unpack(t)) end");
  both("format %q of a 256 KB text in a loop", "local s = ('\\0'):rep(2^18) while true do string.format('%q', s) end");
  both(".. of long texts in a loop", "local a = ('a'):rep(2^19) while true do local x = a .. a end");
  // 7,000 strings of one length whose hashes are the same (they differ only in bytes the hash does not
  // read), kept across calls; then each call makes the last of them again and again, which compares
  // it with all the others. Built over many calls, as each new one is compared with those before.
  both("strings that share a hash, made again in a loop",
       "t = t or {} head = head or ('a'):rep(1000) n = n or 0 "
       "while n < 7000 do n = n + 1 t[n] = head .. string.format('%05d', n) .. 'z' end "
       "local tail = string.format('%05d', 7000) .. 'z' while true do local x = head .. tail end", 150);
  both("error text that is not UTF-8", "error(('\\255\\128'):rep(200), 0)");
  cases.push_back({"30,000 terms and GOTO back", Host::kScript, ScriptTermsLoop(30000)});
  cases.push_back({"1+1 and GOTO back", Host::kScript, "LABEL L A = 1+1 GOTO L"});
  cases.push_back({"200 long names, read in a loop", Host::kScript, ScriptLongNamesLoop()});
  return cases;
}

const char* HostName(Host host) {
  switch (host) {
    case Host::kModel: return "model";
    case Host::kScenario: return "scenario";
    case Host::kScript: return "SCRIPT";
  }
  return "";
}

std::string Printable(std::string_view text) {
  std::string out;
  for (char c : text) {
    const auto b = static_cast<unsigned char>(c);
    if (c == '\n') continue;
    if (c == '|') out += "\\|";
    else if (b < 0x20 || b == 0x7F) out += '?';
    else out += c;
  }
  if (out.size() > 60) out = out.substr(0, 57) + "...";
  return out;
}

// Runs the case's entry once (after making its state) in this process; the wall time of the slowest
// call and the error it left.
std::string RunCase(const Case& c) {
  double slowest = 0;
  std::string error;
  auto timed = [&slowest](auto&& call) {
    const auto start = Clock::now();
    call();
    slowest = std::max(slowest, std::chrono::duration<double>(Clock::now() - start).count());
  };
  switch (c.host) {
    case Host::kModel: {
      g_ModelScriptKind = kModelScriptKindLua;
      timed([&] { g_ModelLua = CreateModelLua("function OnFrame()\n" + c.source + "\nend", "bench.txt"); });
      for (int i = 0; i < c.calls && g_ModelLua != nullptr; ++i) timed([] { CallModelLua(g_ModelLua, "OnFrame"); });
      error = std::to_string(g_ScriptError.code) + " " + std::string(g_ScriptError.Text());
      break;
    }
    case Host::kScenario: {
      g_SystemScriptText = "function OnFrame()\n" + c.source + "\nend";
      timed([] { StartScenario(); });
      for (int i = 0; i < c.calls && g_SystemLua != nullptr; ++i) timed([] { CallSystemLua("OnFrame"); });
      error = std::to_string(g_SystemError.code) + " " + std::string(g_SystemError.Text());
      break;
    }
    case Host::kScript: {
      g_ModelScriptKind = kModelScriptKindScript;
      g_ModelScriptText = c.source;
      for (int i = 0; i < c.calls; ++i) timed([] { RunModelScript(LuaScriptShell()); });
      error = std::to_string(g_ScriptError.code) + " " + std::string(g_ScriptError.Text());
      break;
    }
  }
  char seconds[32];
  std::snprintf(seconds, sizeof seconds, "%.3f", slowest);
  return std::string(seconds) + "|" + Printable(error);
}

// Microseconds per call of an ordinary script's frame entry, over many calls.
double MicrosecondsPerCall(Host host, const std::string& source, int calls) {
  if (host == Host::kScenario) {
    g_SystemScriptText = source;
    if (StartScenario() != 0) return -1;
    CallSystemLua("OnInit");
  } else if (LoadModelText(source, false) != kModelOk) {
    return -1;
  }
  const auto start = Clock::now();
  for (int i = 0; i < calls; ++i) {
    if (host == Host::kScenario) CallSystemLua("OnFrame");
    else if (host == Host::kModel) CallModelLua(g_ModelLua, "OnFrame");
    else RunModelScript(LuaScriptShell());
  }
  const double us = std::chrono::duration<double, std::micro>(Clock::now() - start).count() / calls;
  return (host == Host::kScenario ? g_SystemError.code : g_ScriptError.code) == 0 ? us : -1;
}

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

}  // namespace

int main(int argc, char** argv) {
  const int limit = argc > 1 ? std::max(1, std::atoi(argv[1])) : 30;
  const std::string filter = argc > 2 ? argv[2] : "";
  static const std::string modelName = "bench.txt";
  InstallModelLuaHooks(&modelName);
  if (LoadModelText(kModelText, false) != kModelOk) return 1;
  std::printf("| case | host | seconds | error |\n|---|---|---|---|\n");
  for (const Case& c : Cases()) {
    if (filter == "ordinary" || (!filter.empty() && std::string(c.name).find(filter) == std::string::npos)) continue;
    int fds[2];
    if (pipe(fds) != 0) return 1;
    std::fflush(stdout);
    const pid_t child = fork();
    if (child == 0) {
      close(fds[0]);
      const std::string result = RunCase(c);
      if (write(fds[1], result.data(), result.size()) < 0) _exit(2);
      _exit(0);
    }
    close(fds[1]);
    const auto start = Clock::now();
    int status = 0;
    bool killed = false;
    while (waitpid(child, &status, WNOHANG) == 0) {
      if (Clock::now() - start > std::chrono::seconds(limit)) {
        kill(child, SIGKILL);
        waitpid(child, &status, 0);
        killed = true;
        break;
      }
      usleep(2000);
    }
    char buffer[512];
    const ssize_t n = killed ? 0 : read(fds[0], buffer, sizeof buffer - 1);
    close(fds[0]);
    const std::string result = killed ? "> " + std::to_string(limit) + "|still running, killed"
                               : n > 0 ? std::string(buffer, static_cast<std::size_t>(n))
                                       : "-|no answer (status " + std::to_string(status) + ")";
    std::printf("| %s | %s | %s |\n", c.name, HostName(c.host), result.c_str());
  }
  if (!filter.empty() && filter != "ordinary") return 0;

  const std::string dataDir = VANTOR_TEST_DATA_DIR "/models/";
  std::printf("\n| ordinary script | microseconds per frame call |\n|---|---|\n");
  std::printf("| start scenario, OnFrame | %.2f |\n", MicrosecondsPerCall(Host::kScenario, assets::StartScenarioText(), 20000));
  for (const char* file : {"lua.txt", "lua_jet.txt"}) {
    std::printf("| %s, OnFrame | %.2f |\n", file, MicrosecondsPerCall(Host::kModel, ReadFile(dataDir + file), 20000));
  }
  std::printf("| script.txt, SCRIPT run | %.2f |\n", MicrosecondsPerCall(Host::kScript, ReadFile(dataDir + "script.txt"), 20000));
  return 0;
}
