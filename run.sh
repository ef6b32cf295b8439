#!/usr/bin/env bash
# Installs what is missing, builds the optimised programs into build/ and starts vantor. Only what a user
# runs is built: vantor, the Resources and Data folders beside it, the editor vte3d and vantor-load-send;
# the test programs, benchmarks and fuzz harnesses are ./test.sh's.
set -euo pipefail
cd "$(dirname "$0")"

bash tools/install-deps.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build build --parallel "$(nproc)" --target vantor vantor_resources vte3d vantor-load-send

if [ -x build/bin/vantor ]; then
  exec build/bin/vantor "$@"
fi
echo "Built, but build/bin/vantor is missing: see the build output above." >&2
exit 1
