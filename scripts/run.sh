#!/usr/bin/env bash
# Installs what is missing, builds, and opens Tessel with the given files (or the welcome document).
# Without a display, set TESSEL_XVFB=1 to run on a virtual one.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
bash "$root/scripts/deps.sh"
bash "$root/scripts/build.sh"

files=("$@")
if [ ${#files[@]} -eq 0 ]; then
  files=("$root/resources/welcome.md")
fi

if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  if [ "${TESSEL_XVFB:-}" = "1" ]; then
    exec xvfb-run -a -s "-screen 0 1400x1000x24" "$root/build/tessel" "${files[@]}"
  fi
  echo "Tessel needs a graphical display: none is set (DISPLAY and WAYLAND_DISPLAY are empty)." >&2
  echo "Run it from a desktop session, or set TESSEL_XVFB=1 to use a virtual display." >&2
  exit 1
fi
exec "$root/build/tessel" "${files[@]}"
