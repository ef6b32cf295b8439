// Programmer-error checks at a layer's edge (indices in range, finite inputs, no re-entry). Bad files,
// scripts and packets are never checked here: they return errors with the system's message.
#pragma once

[[noreturn]] void CheckFailed(const char* expression, const char* file, int line);

#define VANTOR_CHECK(cond) ((cond) ? (void)0 : CheckFailed(#cond, __FILE__, __LINE__))
