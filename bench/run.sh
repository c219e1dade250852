#!/usr/bin/env bash
# Builds Tessel and runs the start-up benchmark (time to first frame, memory once shown).
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
bash "$root/scripts/deps.sh"
bash "$root/scripts/build.sh"
exec node "$root/bench/startup.mjs" "${1:-7}"
