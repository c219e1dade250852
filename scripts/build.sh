#!/usr/bin/env bash
# Configures and builds everything (front end included) into build/. This is the test build:
# build/tessel honours the end-to-end tests' hooks under --automation; build/release/tessel, the
# program the install target installs, has none.
set -euo pipefail
cd "$(dirname "$0")/.."
cmake -S . -B build -DCMAKE_BUILD_TYPE="${TESSEL_BUILD_TYPE:-RelWithDebInfo}" -DTESSEL_TEST_HOOKS=ON >/dev/null
cmake --build build -j"$(nproc)"
