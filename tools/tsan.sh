#!/usr/bin/env bash
# Builds tests with ThreadSanitizer into build-tsan/ and runs the ones that use several threads.
#   tools/tsan.sh [gtest filter]          the physics tests that step worlds on several threads: the
#                                         threaded step against the serial one, and the pinned results
#                                         (default: every SharedStep and PinnedResults test)
#   tools/tsan.sh scripts [gtest filter]  the script tests and the application tests, whose Lua calls
#                                         run on script threads while the calling thread waits
#                                         (default: every test)
# Under ThreadSanitizer the physics set takes about half an hour on one core.
set -euo pipefail
cd "$(dirname "$0")/.."

mode=physics
if [[ "${1:-}" == scripts ]]; then
  mode=scripts
  shift
fi
bash tools/install-deps.sh
cmake -S . -B build-tsan -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVANTOR_SANITIZE=OFF \
  -DVANTOR_BENCH=OFF -DCMAKE_CXX_FLAGS=-fsanitize=thread -DCMAKE_EXE_LINKER_FLAGS=-fsanitize=thread >/dev/null
export TSAN_OPTIONS="${TSAN_OPTIONS:-halt_on_error=1}"
if [[ "$mode" == physics ]]; then
  filter="${1:-*SharedStep*:*PinnedResults*}"
  cmake --build build-tsan --parallel "$(nproc)" --target physics_tests
  build-tsan/tests/physics_tests --gtest_filter="$filter"
else
  filter="${1:-*}"
  cmake --build build-tsan --parallel "$(nproc)" --target script_tests app_tests
  build-tsan/tests/script_tests --gtest_filter="$filter"
  QT_QPA_PLATFORM=offscreen build-tsan/tests/app_tests --gtest_filter="$filter"
fi
