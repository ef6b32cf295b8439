#!/usr/bin/env bash
# Compiles every library source once more with clang, syntax only, from a CMake build's compile commands:
# code that GCC takes and clang refuses (the fuzz build, tools/fuzz.sh, is clang's) fails here, in a
# fraction of the time of a second build. Warnings are GCC's business; only errors count.
#   tools/clang_syntax.sh [build folder, default build-san] [source folder, default this checkout]
set -euo pipefail
source_dir="$(cd "${2:-$(dirname "$0")/..}" && pwd)"
build="$(cd "${1:-$source_dir/build-san}" && pwd)"
command -v clang++ >/dev/null || { echo "clang++ is missing: tools/install-deps.sh --test installs it" >&2; exit 1; }

list="$build/clang_syntax.commands"
sed -n 's/^ *"command": "\(.*\)",\{0,1\}$/\1/p' "$build/compile_commands.json" |
  grep -E " -c $source_dir/(base|physics|model|script|platform|app|net|editor|assets|resources)/[^ ]*$" |
  sed -E 's/^[^ ]+ /clang++ -w /; s/ -Werror( |$)/ /; s/ -o [^ ]+ -c / -fsyntax-only /' >"$list" || true
count=$(wc -l <"$list")
[ "$count" -gt 0 ] || { echo "no library sources in $build/compile_commands.json" >&2; exit 1; }
cd "$build"
if xargs -d '\n' -P "$(nproc)" -n 1 sh -c 'exec $0' <"$list"; then
  echo "clang: $count library sources compile"
else
  echo "clang: some of the $count library sources do not compile (above)" >&2
  exit 1
fi
