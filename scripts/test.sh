#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test: backend unit tests, front-end unit tests
# and the end-to-end tests of the real app under a virtual display.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
cd "$root"
bash scripts/deps.sh
bash scripts/build.sh

echo "== Backend unit tests"
ctest --test-dir build --output-on-failure -j"$(nproc)"

echo "== Front-end unit tests"
(cd web && npm test)

echo "== Fuzzing (each target briefly)"
FUZZ_SECONDS="${FUZZ_SECONDS:-15}" bash scripts/fuzz.sh

echo "== End-to-end tests"
(cd tests/e2e && { [ -f node_modules/.package-lock.json ] && [ node_modules/.package-lock.json -nt package-lock.json ] || npm ci --no-audit --no-fund; } && DISPLAY= npm test)
