#!/bin/bash
# Starts Tessel with an empty data directory of its own, so that no earlier session's tabs open too;
# the directory goes when Tessel ends. Used as the app command of the side-by-side startup harness.
root="$(cd "$(dirname "$0")/.." && pwd)"
data=$(mktemp -d /tmp/tessel-bench-data.XXXXXX)
trap 'rm -rf "$data"' EXIT
XDG_DATA_HOME=$data "${TESSEL_BINARY:-$root/build/tessel}" "$@"
