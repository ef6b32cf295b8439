// The built-in functions that more than one script engine offers, each written once over doubles. An
// engine registers them through a thin adapter: it reads its arguments as doubles (a missing argument or
// one of the wrong type as 0), calls the function with its own BuiltinContext, and hands the result back.
// No built-in raises a script error: an index outside its range gives the result the table states and
// changes nothing. `out` is not here: its values are the engine's own (strings, nil, tables); it writes
// through ScriptTextLines.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

#include "script/builtins/builtin_context.h"

using BuiltinFunction = double (*)(const BuiltinContext& context, BuiltinArgs args);

struct SharedBuiltin {
  std::string_view name;     // upper case with its leading underscore
  BuiltinFunction function;
  std::int32_t argumentCount;  // how many arguments it reads (the Lua engines' count)
  std::int64_t work = 0;       // steps a call costs the Lua engines' budget beyond the call (builtin_work.h)
};

// Every shared built-in, in the order the model Lua host registers them (98: all of its built-ins but
// `out`). The mouse and key built-ins are among them; the dialect chooses each host's view.
std::span<const SharedBuiltin> SharedBuiltins();

// The entry of that name (exact match), or null.
const SharedBuiltin* FindSharedBuiltin(std::string_view name);

// The built-in groups, each in its own file; SharedBuiltins() puts them in registration order.
std::span<const SharedBuiltin> InputBuiltins();   // mouse, keys, controller, time, screen, camera zoom
std::span<const SharedBuiltin> ChipBuiltins();    // chip values, relative angles, inertia
std::span<const SharedBuiltin> ObjectBuiltins();  // loose objects
std::span<const SharedBuiltin> ActionBuiltins();  // release, split, lines and pen colour
