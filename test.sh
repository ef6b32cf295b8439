#!/usr/bin/env bash
# Installs what is missing, builds every test with AddressSanitizer and UndefinedBehaviorSanitizer into
# build-san/, and runs them all with CTest. Tests labelled gui get a virtual display (Xvfb) started here.
set -euo pipefail
cd "$(dirname "$0")"

bash tools/install-deps.sh --test
cmake -S . -B build-san -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVANTOR_SANITIZE=ON -DVANTOR_BENCH=OFF \
  -DVANTOR_WERROR=ON
cmake --build build-san --parallel "$(nproc)"

# intercept_tls_get_addr=0: the sanitizer runtime guesses the size of a thread's dynamic TLS block from a
# header that glibc has not written since 2.25; for a block 16 bytes into a page (now and then the one
# libLLVM, under Mesa, gets on the main thread) it reads the heap's own chunk header instead, and the leak
# scan's tracer faults on the bogus range ("Tracer caught signal 11"). Without the guess the blocks are
# still scanned, as allocations of the dynamic linker, and leaks are still found.
export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=0:strict_string_checks=1:intercept_tls_get_addr=0:suppressions=$PWD/tools/asan.supp}"
export UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}"
[ -f tools/lsan.supp ] && export LSAN_OPTIONS="suppressions=$PWD/tools/lsan.supp:print_suppressions=0"

# The tests run in a home of their own (tools/test_env.sh); those labelled gui get a virtual display.
source tools/test_env.sh
vantor_test_home
if ctest --test-dir build-san -N -L gui 2>/dev/null | grep -q 'Total Tests: [1-9]'; then
  vantor_start_display || exit 1
fi

# Every test runs once, in a process of its own, and every unit program once more whole (the tests named
# *.whole); a test that fails once fails the command: no test is retried.
ctest --test-dir build-san --output-on-failure --parallel "$(nproc)" --timeout 1800
