#!/usr/bin/env bash
# Installs what is missing, builds every test with AddressSanitizer and UndefinedBehaviorSanitizer into
# build-san/, and runs them all with CTest. Tests labelled gui get a virtual display (Xvfb) started here.
set -euo pipefail
cd "$(dirname "$0")"

bash tools/install-deps.sh --test
cmake -S . -B build-san -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVANTOR_SANITIZE=ON -DVANTOR_BENCH=OFF \
  -DVANTOR_WERROR=ON
cmake --build build-san --parallel "$(nproc)"

export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=0:strict_string_checks=1:suppressions=$PWD/tools/asan.supp}"
export UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}"
[ -f tools/lsan.supp ] && export LSAN_OPTIONS="suppressions=$PWD/tools/lsan.supp:print_suppressions=0"

xvfb_pid=""
cleanup() { [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null || true; }
trap cleanup EXIT

if ctest --test-dir build-san -N -L gui 2>/dev/null | grep -q 'Total Tests: [1-9]'; then
  display=":$((90 + RANDOM % 100))"
  Xvfb "$display" -screen 0 1280x1024x24 -nolisten tcp >/dev/null 2>&1 &
  xvfb_pid=$!
  for _ in $(seq 50); do
    xdpyinfo -display "$display" >/dev/null 2>&1 && break
    [ -e "/tmp/.X11-unix/X${display#:}" ] && break
    sleep 0.1
  done
  export DISPLAY="$display"
fi

# Every test runs once, in a process of its own, and every unit program once more whole (the tests named
# *.whole); a test that fails once fails the command: no test is retried.
ctest --test-dir build-san --output-on-failure --parallel "$(nproc)" --timeout 1800
