#!/usr/bin/env bash
# Starts the till: the window when a display is present, serve mode otherwise.
set -euo pipefail
cd "$(dirname "$0")/.."
build_dir=${1:-build}

# The back office: start hq with the demo store unless something already answers on its port,
# and stop it again when the till ends.
hq_port=8787
if ! (exec 3<>"/dev/tcp/127.0.0.1/$hq_port") 2>/dev/null; then
  hq_log=$(mktemp)
  "$build_dir/bin/tillora-hq" --port "$hq_port" --seed demo \
    --allow-origin http://127.0.0.1:1420 >"$hq_log" 2>&1 &
  hq_pid=$!
  trap 'kill "$hq_pid" 2>/dev/null; wait "$hq_pid" 2>/dev/null; rm -f "$hq_log"' EXIT
  for _ in $(seq 100); do
    grep -q "listening on" "$hq_log" && break
    kill -0 "$hq_pid" 2>/dev/null || { cat "$hq_log" >&2; exit 1; }
    sleep 0.1
  done
  head -n 2 "$hq_log"
else
  echo "A back office already answers on port $hq_port; hq/README.md tells how to sign in."
fi

if [[ -n ${DISPLAY:-}${WAYLAND_DISPLAY:-} ]]; then
  "$build_dir/bin/tillora-pos"
  exit
fi
echo "No display found: starting serve mode. Open the whole address printed below in a browser:"
echo "its token is what lets that browser in, so keep it to yourself."
"$build_dir/bin/tillora-pos" --serve
