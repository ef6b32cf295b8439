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

# The tests run in a home of their own (HOME, the XDG folders and the temporary folder), removed at the
# end: no test reads or writes the user's files, and nothing a test leaves behind (a program that a
# sanitizer ended skips its clean-up) outlives the run.
test_home=$(mktemp -d "${TMPDIR:-/tmp}/vantor_test_home.XXXXXX")
xvfb_pid=""
cleanup() {
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null
  rm -rf "$test_home"
}
trap cleanup EXIT
for folder in home config data cache state runtime tmp; do mkdir -p "$test_home/$folder"; done
# Laid out as the system's folders are: other users may pass through to the temporary folder (tests
# that act as another user reach files there), the runtime folder is the owner's alone.
chmod 711 "$test_home"
chmod 1777 "$test_home/tmp"
chmod 700 "$test_home/runtime"
export HOME="$test_home/home" XDG_CONFIG_HOME="$test_home/config" XDG_DATA_HOME="$test_home/data" \
  XDG_CACHE_HOME="$test_home/cache" XDG_STATE_HOME="$test_home/state" XDG_RUNTIME_DIR="$test_home/runtime" \
  TMPDIR="$test_home/tmp"

# Xvfb picks a free display itself and names it once it takes connections.
if ctest --test-dir build-san -N -L gui 2>/dev/null | grep -q 'Total Tests: [1-9]'; then
  Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$test_home/display" 2>"$test_home/xvfb.log" &
  xvfb_pid=$!
  for _ in $(seq 600); do
    grep -q '^[0-9][0-9]*$' "$test_home/display" 2>/dev/null && break
    kill -0 "$xvfb_pid" 2>/dev/null || break
    sleep 0.1
  done
  if ! grep -q '^[0-9][0-9]*$' "$test_home/display" || ! kill -0 "$xvfb_pid" 2>/dev/null; then
    echo "test.sh: the virtual display (Xvfb) did not start:" >&2
    tail -n 20 "$test_home/xvfb.log" >&2
    exit 1
  fi
  export DISPLAY=":$(cat "$test_home/display")"
fi

# Every test runs once, in a process of its own, and every unit program once more whole (the tests named
# *.whole); a test that fails once fails the command: no test is retried.
ctest --test-dir build-san --output-on-failure --parallel "$(nproc)" --timeout 1800
