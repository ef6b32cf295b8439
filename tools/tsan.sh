#!/usr/bin/env bash
# Builds tests with ThreadSanitizer into build-tsan/ and runs the ones that use several threads.
#   tools/tsan.sh [gtest filter]          the physics tests that step worlds on several threads: the
#                                         threaded step against the serial one, and the pinned results
#                                         (default: every SharedStep and PinnedResults test)
#   tools/tsan.sh scripts [gtest filter]  every test program that runs scripts, whose Lua calls run on
#                                         script threads while the calling thread waits: the script and
#                                         application tests, and the window tests (on a virtual display;
#                                         they also start the simulator, built with ThreadSanitizer too)
#                                         (default: every test)
# Under ThreadSanitizer the physics set takes about half an hour on one core, the script set about as
# long. Every report, the started programs' included, goes to build-tsan/reports/; any report fails the
# run. TSAN_JOBS sets the build's parallel jobs (default: the cores).
set -euo pipefail
cd "$(dirname "$0")/.."

mode=physics
if [[ "${1:-}" == scripts ]]; then
  mode=scripts
  shift
fi
# The window tests need what only the tests use (a window manager among it).
if [[ "$mode" == scripts ]]; then bash tools/install-deps.sh --test; else bash tools/install-deps.sh; fi
cmake -S . -B build-tsan -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVANTOR_SANITIZE=OFF \
  -DVANTOR_BENCH=OFF -DCMAKE_CXX_FLAGS=-fsanitize=thread -DCMAKE_EXE_LINKER_FLAGS=-fsanitize=thread >/dev/null
# Qt, the sound synthesizer and its OpenMP runtime are not built with ThreadSanitizer: their own memory
# work (allocations, copies) on their own threads is not ours to check, and without their atomics it
# shows as races. ignore_noninstrumented_modules drops the accesses those libraries make through the
# runtime's interceptors; their locks and threads still count, so a race in our code stays seen.
reports="$PWD/build-tsan/reports"
rm -rf "$reports"
mkdir -p "$reports"
export TSAN_OPTIONS="${TSAN_OPTIONS:-halt_on_error=0:second_deadlock_stack=1:ignore_noninstrumented_modules=1}:log_path=$reports/tsan"
jobs="${TSAN_JOBS:-$(nproc)}"
status=0
if [[ "$mode" == physics ]]; then
  filter="${1:-*SharedStep*:*PinnedResults*}"
  cmake --build build-tsan --parallel "$jobs" --target physics_tests
  build-tsan/tests/physics_tests --gtest_filter="$filter" || status=1
else
  filter="${1:-*}"
  cmake --build build-tsan --parallel "$jobs" --target script_tests app_tests gui_tests gui_wm_tests vantor \
    vantor_resources vantor-load-send vantor_net_peer_tool
  source tools/test_env.sh
  vantor_test_home
  build-tsan/tests/script_tests --gtest_filter="$filter" || status=1
  QT_QPA_PLATFORM=offscreen build-tsan/tests/app_tests --gtest_filter="$filter" || status=1
  if command -v Xvfb >/dev/null && vantor_start_display; then
    QT_QPA_PLATFORM=xcb build-tsan/tests/gui_tests --gtest_filter="$filter" || status=1
    QT_QPA_PLATFORM=xcb build-tsan/tests/gui_wm_tests --gtest_filter="$filter" || status=1
  else
    echo "tsan.sh: no virtual display, the window tests did not run" >&2
    status=1
  fi
fi
if compgen -G "$reports/tsan.*" >/dev/null; then
  echo "tsan.sh: ThreadSanitizer reports in $reports:" >&2
  grep -h '^SUMMARY' "$reports"/tsan.* | sort | uniq -c >&2
  status=1
fi
exit $status
