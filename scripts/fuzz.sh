#!/usr/bin/env bash
# Builds the libFuzzer targets (clang 16, address and undefined-behaviour sanitizers) and runs each
# for a while: FUZZ_SECONDS per target (default 20). A crash fails the run and leaves its input in
# build-fuzz/findings/.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
cd "$root"
seconds="${FUZZ_SECONDS:-20}"
cmake -S . -B build-fuzz -DTESSEL_FUZZ=ON -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_C_COMPILER=clang-16 -DCMAKE_CXX_COMPILER=clang++-16 >/dev/null
cmake --build build-fuzz -j"$(nproc)" >/dev/null
mkdir -p build-fuzz/findings
failed=0
for fuzzer in build-fuzz/fuzzers/*_fuzz; do
  name="$(basename "$fuzzer")"
  corpus="build-fuzz/corpus/$name"
  mkdir -p "$corpus"
  if [ -d "fuzz/seeds/$name" ]; then cp -n fuzz/seeds/"$name"/* "$corpus"/ 2>/dev/null || true; fi
  if "$fuzzer" -max_total_time="$seconds" -artifact_prefix="build-fuzz/findings/$name-" "$corpus" >"build-fuzz/$name.log" 2>&1; then
    echo "fuzz $name: $(grep -oE 'Done [0-9]+ runs' "build-fuzz/$name.log" | tail -1 || echo done), no crash"
  else
    echo "fuzz $name: CRASH (see build-fuzz/$name.log)"
    tail -30 "build-fuzz/$name.log"
    failed=1
  fi
done
exit "$failed"
