#!/usr/bin/env bash
# Runs Tessel with an empty data directory of its own, so that a start-up run opens only the files it
# is given (no session restored): the command to hand a side-by-side start-up harness.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
data="$(mktemp -d "${TMPDIR:-/tmp}/tessel-fresh-XXXXXX")"
trap 'rm -rf "$data"' EXIT
XDG_DATA_HOME="$data" "${TESSEL_BINARY:-$root/build/tessel}" "$@"
