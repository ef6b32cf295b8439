// The record of one SCRIPT-block built-in: its name and the function of its arity. The interpreter
// looks names up in a table of these and calls the slot that matches the entry's arity. A twin of a
// shared built-in fills none of the four slots: it runs the shared function with the SCRIPT dialect.
#pragma once

#include <span>
#include <string_view>

#include "script/builtins/shared_builtins.h"

struct ScriptBuiltin {
  const char* name;  // upper case with the leading underscore; "???" ends the global table
  double (*noArgs)();
  double (*oneArg)(double);
  double (*twoArgs)(double, double);
  double (*threeArgs)(double, double, double);
  int arity;  // 0 to 3: the slot that is set, and the arguments the call needs
  BuiltinFunction shared = nullptr;  // set instead of the slots: runs with the run's built-in context
};

// Name of the entry that ends a built-in table; a search stops there.
inline constexpr std::string_view kScriptBuiltinEnd = "???";

// Index of the built-in of exactly this name, or -1. The search stops at the end entry or at the end
// of the span, whichever comes first.
int ScriptFindBuiltin(std::span<const ScriptBuiltin> table, std::string_view name);

// Calls the entry's function with the first `arity` of the three values; 0 when its slot is empty, or
// for a shared function without a context.
double ScriptInvokeBuiltin(const ScriptBuiltin& builtin, const BuiltinContext* context, double a, double b,
                           double c);
