// A bounded run over the most costly scripts we know of: Lua entry calls in the model host and the
// scenario host, and SCRIPT-block runs, each made to spend its whole budget on work done inside one
// library call, one instruction, one statement or one built-in. Every entry call must end within 0.5 s
// of wall time with its error; the processor time of the thread that ran it is given beside it, as the
// scripts' backstop counts it. The built-ins run against services that loads lands for real and counts
// the lines it is asked to draw; each entry call is a frame of its own for the scripts' output bounds.
// Each case runs in a child process of its own, killed when it runs past the limit (default 30 s), so
// that a case that is not bounded shows as such instead of holding the run. Then the cost of the
// ordinary scripts: the start scenario and the example models, microseconds per call.
//   build/bench/script_budget_cases [seconds per case] [case name filter, or "ordinary" for those only]
#include <signal.h>
#include <time.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "app/scene/land_loader.h"
#include "assets/image.h"
#include "assets/png_encode.h"
#include "assets/resource_set.h"
#include "model/model_reader.h"
#include "physics/world.h"
#include "script/lua/lua_model_host.h"
#include "script/lua/lua_scenario_host.h"
#include "script/seam/inert_script_services.h"
#include "script/block/script_block_interpreter.h"
#include "script/seam/script_error.h"
#include "script/seam/script_frame_output.h"
#include "script/seam/script_state.h"
#include "script/seam/script_threads.h"
#include "scenes/big_model.h"
#include "scenes/bound_model.h"
#include "scenes/pictured_land.h"
#include "scenes/spread_land.h"
#include "scenes/recording_script_services.h"

namespace {

using Clock = std::chrono::steady_clock;

enum class Host { kModel, kScenario, kScript };

constexpr const char* kModelText =
    "Val {\n A(default=0, min=-100, max=100)\n SPEED(default=1)\n}\nKey {\n}\n"
    "Body {\n Core() {\n  N:Chip(power=A) {\n  }\n }\n}\n";

struct Case {
  const char* name;
  Host host;
  std::string source;  // Lua: the body of OnFrame; SCRIPT: the whole block
  int calls = 1;       // entry calls (OnFrame, or SCRIPT runs) one after the other
  std::string setup;   // Lua: the top level before OnFrame
  std::string model = kModelText;  // the model loaded before the case
};

void AddCase(std::vector<Case>& cases, const char* name, Host host, std::string source, int calls = 1,
             std::string setup = "", std::string model = kModelText) {
  cases.push_back({name, host, std::move(source), calls, std::move(setup), std::move(model)});
}

// The application of the cases: lands load for real (into the world, without a device), on the waiting
// frame's thread as in the program; lines are counted, not kept; the camera update and the menu refresh
// are handed to the frame's thread as in the program, where they do nothing (the device and the menus
// are the program's), so that their rows show what the hand-over itself costs besides the charges.
class BenchServices final : public RecordingScriptServices {
 public:
  void UpdateCamera() override { RunOnFrameThread([] {}); }
  void UpdateRegulationMenu() override { RunOnFrameThread([] {}); }
  void DrawLine3D(const Vector3&, const Vector3&, std::uint32_t) override { ++lines; }
  void DrawLine2D(float, float, float, float, std::uint32_t) override { ++lines; }
  ScriptLandLoad LoadLand(const std::filesystem::path& file, const std::string&,
                          std::int64_t maxPicturePixels) override {
    bool loaded = false;
    LandPictureShare share = LandPictureShare::OfPixels(maxPicturePixels);
    RunOnFrameThread([&] {
      std::string error;
      loaded = LoadLandMesh(g_World, g_ProgramPictures, file, error, nullptr, &share);
    });
    return {loaded ? 0 : 1, share.DecodedPixels()};
  }
  long lines = 0;
};

BenchServices g_Services;
// Named for this process, so that two runs at once keep to their own files.
const std::filesystem::path g_Folder =
    std::filesystem::temp_directory_path() / ("vantor_" + std::to_string(::getpid()) + "_script_budget_cases");

// The scratch folder of the file built-ins: the big model (the application's model file, which _RELOAD reads),
// two lands of 20,000 faces, and a small land naming three pictures of 8192 x 2048 (192 MiB decoded).
void PrepareFolder() {
  std::filesystem::create_directories(g_Folder);
  std::ofstream(g_Folder / "big.txt") << BigModelText();
  std::ofstream(g_Folder / "a.x") << SpreadLand(20000, 0.0, 0.0);
  std::ofstream(g_Folder / "b.x") << SpreadLand(20000, 5.0, 5.0);
  const std::string picture = assets::EncodePng(assets::Image(8192, 2048, {0.2f, 0.6f, 0.2f, 1.0f}));
  for (const char* name : {"h0.png", "h1.png", "h2.png"}) std::ofstream(g_Folder / name, std::ios::binary) << picture;
  std::ofstream(g_Folder / "pictured.x") << PicturedLand(0, {"h0.png", "h1.png", "h2.png"});
  std::ofstream(g_Folder / "bad.x") << "x";
  g_Services.folders.currentDir = g_Folder;
  g_Services.folders.modelPath = (g_Folder / "big.txt").string();
}

// Number keys whose two 32-bit halves add to the same sum, so that they share one hash chain.
constexpr const char* kCollidingKey = "local function key(i) return 1 + (i * 2^32 + 2^31 - i) / 2^52 end ";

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
    AddCase(cases, name, Host::kModel, body, calls);
    AddCase(cases, name, Host::kScenario, std::move(body), calls);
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
  // Work inside single instructions that no count sees, and our own built-ins.
  auto withSetup = [&cases](const char* name, std::string setup, std::string body, int calls = 1) {
    AddCase(cases, name, Host::kModel, body, calls, setup);
    AddCase(cases, name, Host::kScenario, std::move(body), calls, std::move(setup));
  };
  withSetup("20,000 colliding number keys made at the top level, look-ups of a missing one",
            std::string(kCollidingKey) + "t = {} for i = 1, 20000 do t[key(i)] = true end missing = key(20001)",
            "while true do local found = t[missing] end");
  withSetup("10,000 colliding number keys made at the top level, look-ups of a missing one",
            std::string(kCollidingKey) + "t = {} for i = 1, 10000 do t[key(i)] = true end missing = key(10001)",
            "while true do local found = t[missing] end");
  withSetup("10,000 such keys, a pairs walk in a loop",
            std::string(kCollidingKey) + "t = {} for i = 1, 10000 do t[key(i)] = true end",
            "while true do for k in pairs(t) do end end");
  withSetup("20,000 such keys, a pairs walk in a loop",
            std::string(kCollidingKey) + "t = {} for i = 1, 20000 do t[key(i)] = true end",
            "while true do for k in pairs(t) do end end");
  withSetup("colliding keys added over 40 calls as far as they go, then looked up",
            kCollidingKey, "t = t or {} n = n or 0 while true do n = n + 1 t[key(n)] = true local x = t[key(0)] end", 40);
  withSetup("h(...) with 7,990 values in a loop", "local t = {} for i = 1, 7990 do t[i] = i end "
            "local function h(...) local first = ... end function pass(...) while true do h(...) end end "
            "values = t",
            "pass(unpack(values))");
  // One call that reads thousands of long texts as numbers: once the budget is spent, the rest are not
  // read.
  const std::string longTexts = "local s = '1' .. (' '):rep(2^20) texts = {} for i = 1, 7990 do texts[i] = s end";
  withSetup("math.max of 7,990 texts of 1 MB in a loop", longTexts, "while true do math.max(unpack(texts)) end");
  withSetup("format %d of 7,990 texts of 1 MB in a loop", longTexts,
            "local f = ('%d'):rep(7990) while true do string.format(f, unpack(texts)) end");
  withSetup("char of 7,990 texts of 1 MB in a loop", longTexts, "while true do string.char(unpack(texts)) end");
  withSetup("out of 7,990 texts of 1 MB in a loop", longTexts, "while true do out(0, unpack(texts)) end");
  withSetup("setpause 0, setstepmul 1e9, then new tables, 60,000 held",
            "heap = {} for i = 1, 60000 do heap[i] = {} end "
            "collectgarbage('setpause', 0) collectgarbage('setstepmul', 1e9)",
            "while true do local t = {} end", 3);
  both("collectgarbage('step', 1e9) in a loop, 50,000 tables held",
       "heap = heap or {} for i = #heap + 1, 50000 do heap[i] = {} end while true do collectgarbage('step', 1e9) end", 3);
  both("print of 100 bytes in a loop", "local s = ('x'):rep(100) while true do print(s) end", 3);
  both("print of 1 MB in a loop", "local s = ('x'):rep(2^20) while true do print(s, s) end", 3);
  both("_LINE3D in a loop", "while true do _LINE3D(1, 2, 3) end", 3);
  both("_LINE2D and out with many values in a loop",
       "while true do _LINE2D(0.5, 0.5) out(1, 'a', 2, nil, true, 'b', 3, 'c', 4) end", 3);
  AddCase(cases, "_RELOAD of the 511-chip model in a loop", Host::kScenario, "while true do _RELOAD() end", 3);
  AddCase(cases, "_RESET(0) in a loop after 380 _ADDCHIP", Host::kScenario, "while true do _RESET(0) end", 3,
          "local p = 0 for i = 1, 380 do local c = _ADDCHIP(p, 'CHIP', 'N', 0) if c >= 0 then p = c end end");
  AddCase(cases, "_RESET(0) of the 511-chip model in a loop", Host::kScenario, "while true do _RESET(0) end", 3,
          "", BigModelText());
  AddCase(cases, "_ADDCHIP and _ADDBALL in a loop", Host::kScenario,
          "while true do _ADDCHIP(0, 'CHIP', 'N', 0) _ADDBALL(0.5, 0, 5, 0, 1) end", 3, "", BigModelText());
  AddCase(cases, "_SAVE 200 times a frame", Host::kScenario, "for i = 1, 200 do _SAVE('saved.txt') end", 3, "",
          BigModelText());
  AddCase(cases, "_LOADLAND of two 20,000-face lands, 10 times a frame", Host::kScenario,
          "for i = 1, 5 do _LOADLAND('a.x') _LOADLAND('b.x') end", 3);
  AddCase(cases, "one _LOADLAND of a 20,000-face land", Host::kScenario, "_LOADLAND('a.x')", 1);
  AddCase(cases, "_LOADLAND of two 20,000-face lands in a loop", Host::kScenario,
          "while true do _LOADLAND('a.x') _LOADLAND('b.x') end", 3);
  AddCase(cases, "_LOADLAND of a land of three 8192 x 2048 pictures, one a frame", Host::kScenario,
          "_LOADLAND('pictured.x')", 3);
  AddCase(cases, "_SETVIEWZOOM and _LINE3D in a loop (a camera update each turn)", Host::kScenario,
          "while true do _SETVIEWZOOM(45) _LINE3D(0, 0, 0, 1, 1, 1) end", 3);
  AddCase(cases, "_SETREG in a loop (a menu refresh each)", Host::kScenario,
          "while true do _SETREG('G', 1) _SETREG('G', 0) end", 3);
  AddCase(cases, "_LOADLAND of a 1-byte file in a loop", Host::kScenario, "while true do _LOADLAND('bad.x') end", 3);
  AddCase(cases, "30,000 terms and GOTO back", Host::kScript, ScriptTermsLoop(30000));
  AddCase(cases, "1+1 and GOTO back", Host::kScript, "LABEL L A = 1+1 GOTO L");
  AddCase(cases, "200 long names, read in a loop", Host::kScript, ScriptLongNamesLoop());
  AddCase(cases, "V0 = V0 + 1 and GOTO back, 504 chips with 3,528 bindings", Host::kScript,
          "LABEL L V0 = V0 + 1 GOTO L", 3, "", BoundModelText(16, 24, 10, 7));
  AddCase(cases, "_LINE3D and GOTO back", Host::kScript, "LABEL L A = _LINE3D(1, 2, 3) GOTO L", 3);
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

// Processor time of the calling thread and of the script calls it waited for, seconds: a Lua call runs
// on a script thread, a SCRIPT run on the calling thread.
double ThreadSeconds() {
  timespec now{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
  return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9 +
         static_cast<double>(ScriptCallsProcessorTime()) * 1e-9;
}

// Runs the case's entry once (after making its state) in this process; the wall time of the slowest
// call, the processor time of the call that took the most, and the error it left.
std::string RunCase(const Case& c) {
  if (!std::freopen("/dev/null", "w", stdout)) return "- | - | no /dev/null";  // print's output
  ScriptModelLuaHost lua;
  if (LoadModelText(c.model, false, lua) != kModelOk) return "- | - | the case's model does not load";
  double slowest = 0;
  double mostProcessor = 0;
  std::string error;
  auto timed = [&slowest, &mostProcessor](auto&& call) {
    StartScriptFrameOutput();
    const auto start = Clock::now();
    const double processorStart = ThreadSeconds();
    call();
    mostProcessor = std::max(mostProcessor, ThreadSeconds() - processorStart);
    slowest = std::max(slowest, std::chrono::duration<double>(Clock::now() - start).count());
  };
  const std::string source = c.setup + "\nfunction OnFrame()\n" + c.source + "\nend";
  switch (c.host) {
    case Host::kModel: {
      g_ModelTables.scriptKind = kModelScriptKindLua;
      timed([&] { g_Script.modelLua = CreateModelLua(source, "bench.txt"); });
      for (int i = 0; i < c.calls && g_Script.modelLua != nullptr; ++i) timed([] { CallModelLua(g_Script.modelLua, "OnFrame"); });
      error = std::to_string(g_Script.scriptError.code) + " " + std::string(g_Script.scriptError.Text());
      break;
    }
    case Host::kScenario: {
      g_Script.systemScriptText = source;
      timed([] { StartScenario(); });
      for (int i = 0; i < c.calls && g_Script.systemLua != nullptr; ++i) timed([] { CallSystemLua("OnFrame"); });
      error = std::to_string(g_Script.systemError.code) + " " + std::string(g_Script.systemError.Text());
      break;
    }
    case Host::kScript: {
      g_ModelTables.scriptKind = kModelScriptKindScript;
      g_ModelTables.scriptText = c.source;
      for (int i = 0; i < c.calls; ++i) timed([] { RunModelScript(g_Script.services.get()); });
      error = std::to_string(g_Script.scriptError.code) + " " + std::string(g_Script.scriptError.Text());
      break;
    }
  }
  char seconds[64];
  std::snprintf(seconds, sizeof seconds, "%.3f | %.3f", slowest, mostProcessor);
  return std::string(seconds) + " | " + Printable(error);
}

// Microseconds per call of an ordinary script's frame entry, over many calls.
double MicrosecondsPerCall(Host host, const std::string& source, int calls) {
  if (host == Host::kScenario) {
    g_Script.systemScriptText = source;
    if (StartScenario() != 0) return -1;
    CallSystemLua("OnInit");
  } else {
    ScriptModelLuaHost lua;
    if (LoadModelText(source, false, lua) != kModelOk) return -1;
  }
  const auto start = Clock::now();
  for (int i = 0; i < calls; ++i) {
    if (host == Host::kScenario) CallSystemLua("OnFrame");
    else if (host == Host::kModel) CallModelLua(g_Script.modelLua, "OnFrame");
    else RunModelScript(g_Script.services.get());
  }
  const double us = std::chrono::duration<double, std::micro>(Clock::now() - start).count() / calls;
  return (host == Host::kScenario ? g_Script.systemError.code : g_Script.scriptError.code) == 0 ? us : -1;
}

// Microseconds of one hand-over of empty work to the waiting thread and back, over many.
double MicrosecondsPerHandOver(int handOvers) {
  class HandOvers final : public ScriptTask {
   public:
    explicit HandOvers(int count) : count_(count) {}
    void Run() override {
      if (!EnterProgram()) return;
      for (int i = 0; i < count_; ++i) RunOnFrameThread([] {});
      LeaveProgram();
    }

   private:
    int count_;
  };
  const auto start = Clock::now();
  if (RunScriptCall(std::make_shared<HandOvers>(handOvers)) != ScriptCallEnd::kDone) return -1;
  return std::chrono::duration<double, std::micro>(Clock::now() - start).count() / handOvers;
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
  g_Script.modelChunkName = modelName;
  ScriptModelLuaHost lua;
  if (LoadModelText(kModelText, false, lua) != kModelOk) return 1;
  PrepareFolder();
  g_Script.services = g_Services;
  std::printf("| case | host | seconds | processor seconds | error |\n|---|---|---|---|---|\n");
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
    const std::string result = killed ? "> " + std::to_string(limit) + " | - | still running, killed"
                      : n > 0 ? std::string(buffer, static_cast<std::size_t>(n))
                              : "- | - | no answer (status " + std::to_string(status) + ")";
    std::printf("| %s | %s | %s |\n", c.name, HostName(c.host), result.c_str());
  }
  std::filesystem::remove_all(g_Folder);
  if (!filter.empty() && filter != "ordinary") return 0;
  g_Script.services = InertScriptServices();

  const std::string dataDir = VANTOR_TEST_DATA_DIR "/models/";
  std::printf("\n| ordinary script | microseconds per frame call |\n|---|---|\n");
  std::printf("| start scenario, OnFrame | %.2f |\n", MicrosecondsPerCall(Host::kScenario, assets::StartScenarioText(), 20000));
  for (const char* file : {"lua.txt", "lua_jet.txt"}) {
    std::printf("| %s, OnFrame | %.2f |\n", file, MicrosecondsPerCall(Host::kModel, ReadFile(dataDir + file), 20000));
  }
  std::printf("| script.txt, SCRIPT run | %.2f |\n", MicrosecondsPerCall(Host::kScript, ReadFile(dataDir + "script.txt"), 20000));
  // A model script that calls a built-in 1,000 times a frame (each reads the input sample and a chip).
  const std::string thousandCalls =
      "Val{}Key{}Body{Core(){N:Chip(){}}}Lua{\nfunction OnFrame() local s = 0 "
      "for i = 1, 500 do s = s + _KEY(0) + _X(1) end end\n}\n";
  std::printf("| 1,000 built-in calls, OnFrame | %.2f |\n", MicrosecondsPerCall(Host::kModel, thousandCalls, 2000));
  std::printf("| a hand-over of empty work to the frame's thread | %.2f |\n", MicrosecondsPerHandOver(2000));
  return 0;
}
