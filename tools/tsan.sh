#!/usr/bin/env bash
# Builds the physics tests with ThreadSanitizer into build-tsan/ and runs the tests that step worlds on
# several threads: the threaded step against the serial one, and the pinned results (default threads).
#   tools/tsan.sh [gtest filter, default every SharedStep and PinnedResults test]
# Under ThreadSanitizer the whole set takes about half an hour on one core.
set -euo pipefail
cd "$(dirname "$0")/.."

filter="${1:-*SharedStep*:*PinnedResults*}"
bash tools/install-deps.sh
cmake -S . -B build-tsan -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVANTOR_SANITIZE=OFF \
  -DVANTOR_BENCH=OFF -DCMAKE_CXX_FLAGS=-fsanitize=thread -DCMAKE_EXE_LINKER_FLAGS=-fsanitize=thread >/dev/null
cmake --build build-tsan --parallel "$(nproc)" --target physics_tests
TSAN_OPTIONS="${TSAN_OPTIONS:-halt_on_error=1}" build-tsan/tests/physics_tests --gtest_filter="$filter"
