// Programmer-error checks at a layer's edge (indices in range, finite inputs, no re-entry). Bad files,
// scripts and packets are never checked here: they return errors with the system's message.
// A test may install a hook to catch a failed check instead of aborting.
#pragma once

using CheckFailureHook = void (*)(const char* expression, const char* file, int line);

// Installs a hook and returns the previous one; nullptr restores the default (print and abort).
CheckFailureHook SetCheckFailureHook(CheckFailureHook hook);

[[noreturn]] void CheckFailed(const char* expression, const char* file, int line);

#define VANTOR_CHECK(cond) ((cond) ? (void)0 : CheckFailed(#cond, __FILE__, __LINE__))
