#!/usr/bin/env bash
# Installs what is missing, builds the optimised program into build/ and starts it.
set -euo pipefail
cd "$(dirname "$0")"

bash tools/install-deps.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build build --parallel "$(nproc)"

if [ -x build/bin/vantor ]; then
  exec build/bin/vantor "$@"
fi
echo "Built, but build/bin/vantor is missing: see the build output above." >&2
exit 1
