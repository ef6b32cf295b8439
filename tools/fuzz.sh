#!/usr/bin/env bash
# Builds the fuzz harnesses as libFuzzer targets with clang (AddressSanitizer and UBSan on) into
# build-fuzz/ and runs each for the given number of seconds over a working copy of its seed corpus.
#   tools/fuzz.sh [seconds per harness, default 60] [harness names...]
# FUZZ_TIMEOUT=N sets the seconds one input may take (default 10).
# New inputs that libFuzzer keeps go to build-fuzz/corpus/<name>/; crashes to build-fuzz/findings/.
set -euo pipefail
cd "$(dirname "$0")/.."

seconds="${1:-60}"
shift || true
bash tools/install-deps.sh
dpkg-query -W -f='${Status}' libclang-rt-14-dev 2>/dev/null | grep -q 'install ok installed' || {
  sudo_cmd=(); [ "$(id -u)" -eq 0 ] || sudo_cmd=(sudo)
  DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y -q --no-install-recommends clang libclang-rt-14-dev
}

CC=clang CXX=clang++ cmake -S . -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DVANTOR_SANITIZE=ON -DVANTOR_LIBFUZZER=ON -DVANTOR_BENCH=OFF >/dev/null
# Every harness is a test named fuzz.<target>; the list comes from the build's own test list.
mapfile -t targets < <(grep -ho 'vantor_fuzz_target([a-z_0-9]*' fuzz/*.cmake | sed 's/.*(//')
[ $# -gt 0 ] && targets=("$@")
cmake --build build-fuzz --parallel "$(nproc)" --target "${targets[@]}"

export ASAN_OPTIONS="detect_leaks=1:allocator_may_return_null=1:suppressions=$PWD/tools/asan.supp"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
[ -f tools/lsan.supp ] && export LSAN_OPTIONS="suppressions=$PWD/tools/lsan.supp:print_suppressions=0"
mkdir -p build-fuzz/findings
status=0
for t in "${targets[@]}"; do
  seeds=$(grep -h "vantor_fuzz_target($t " fuzz/*.cmake | sed 's/.*CORPUS \([a-z_0-9]*\).*/\1/')
  work="build-fuzz/corpus/$t"
  mkdir -p "$work"
  echo "== $t: ${seconds} s over fuzz/corpus/$seeds"
  if ! build-fuzz/fuzz/"$t" -max_total_time="$seconds" -rss_limit_mb=2048 -timeout="${FUZZ_TIMEOUT:-10}" -print_final_stats=1 \
      -artifact_prefix="build-fuzz/findings/$t-" "$work" "fuzz/corpus/$seeds" 2>"build-fuzz/$t.log"; then
    status=1
    echo "   finding: see build-fuzz/$t.log and build-fuzz/findings/"
  fi
  grep -E '^(#[0-9]+ *DONE|stat::number_of_executed_units|stat::peak_rss_mb)|cov: ' "build-fuzz/$t.log" | tail -4 || true
done
exit $status
