#!/usr/bin/env bash
# Starts the till: the window when a display is present, serve mode otherwise.
set -euo pipefail
cd "$(dirname "$0")/.."
build_dir=${1:-build}
if [[ -n ${DISPLAY:-}${WAYLAND_DISPLAY:-} ]]; then
  exec "$build_dir/bin/tillora-pos"
fi
echo "No display found: starting serve mode; open the address below in a browser."
exec "$build_dir/bin/tillora-pos" --serve
