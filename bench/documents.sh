#!/usr/bin/env bash
# Builds and runs the document input/output benchmark, then times system tools on the same files
# for comparison: iconv converting the 20 MiB windows-1252 text, and dd reading the 150 MiB file
# (one 1 MiB block at 100 MiB, and the whole file). Medians of five runs; files are read from
# the page cache in every case.
# Usage: bench/documents.sh   (TESSEL_BENCH_BUILD names the build folder; default build-bench)
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${TESSEL_BENCH_BUILD:-$root/build-bench}"

cmake -S "$root" -B "$build" -DTESSEL_BUILD_WEB=OFF -DTESSEL_BUILD_TESTS=OFF -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$build" --target tessel_bench_documents -j2 >/dev/null

work="$(mktemp -d "${TMPDIR:-/tmp}/tessel-bench-documents-XXXXXX")"
trap 'rm -rf "$work"' EXIT

echo "== Tessel"
"$build/bench/tessel_bench_documents" "$work"

# median_ms COMMAND...: runs the command five times and prints the median wall time in ms.
median_ms() {
  local times=()
  for _ in 1 2 3 4 5; do
    local start end
    start=$(date +%s%N)
    "$@" >/dev/null 2>&1
    end=$(date +%s%N)
    times+=("$(( (end - start) / 1000 ))")
  done
  printf '%s\n' "${times[@]}" | sort -n | sed -n 3p | awk '{ printf "%.2f", $1 / 1000 }'
}

report() { # what bytes ms
  awk -v what="$1" -v bytes="$2" -v ms="$3" \
    'BEGIN { printf "%-52s median %9.2f ms  %9.1f MiB/s\n", what, ms, bytes / 1048576 / (ms / 1000) }'
}

mib=1048576
echo "== System tools"
report "iconv -f WINDOWS-1252 -t UTF-8, 20 MiB" $((20 * mib)) \
  "$(median_ms iconv -f WINDOWS-1252 -t UTF-8 -o /dev/null "$work/latin1.txt")"
report "dd, 1 MiB at 100 MiB of 150 MiB" $mib \
  "$(median_ms dd if="$work/large.bin" of=/dev/null bs=1M skip=100 count=1)"
report "dd, 150 MiB whole" $((150 * mib)) \
  "$(median_ms dd if="$work/large.bin" of=/dev/null bs=4M)"
