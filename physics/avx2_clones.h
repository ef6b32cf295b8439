// VANTOR_AVX2_CLONES: a function of the step's inner loops built twice, for processors with AVX2 and
// for all others; the program picks one when it loads. The AVX2 version spares the register copies
// of the two-operand SSE instructions. The results are the same bit for bit on either: AVX2 alone
// brings no fused multiply-add (and contraction is off), so every operation, in lanes or alone, is the
// same IEEE operation on the same values.
#pragma once

// GCC only: clang wants the attribute on every declaration before the first call, and its builds (the
// fuzz harnesses) do without. Not under ThreadSanitizer either: the loader runs the resolvers that pick
// a version before the sanitizer has started, and their instrumented code then crashes the program.
#if defined(__x86_64__) && defined(__GNUC__) && !defined(__clang__) && !defined(__SANITIZE_THREAD__)
#define VANTOR_AVX2_CLONES __attribute__((target_clones("avx2", "default")))
#else
#define VANTOR_AVX2_CLONES
#endif
