#!/usr/bin/env bash
# Runs the benchmarks and rewrites bench/RESULTS.md. Never part of `make test`.
set -euo pipefail
cd "$(dirname "$0")/.."
build_dir=${1:-build}
"$build_dir/bin/bench_sql_service" bench/RESULTS.md
node bench/store/run.mjs "$build_dir"
"$build_dir/bin/bench_hq" bench/RESULTS.md
# Through the till's bridge; the window part needs a display, so Xvfb lends one when there is none.
if [[ -n ${DISPLAY:-} ]]; then
  "$build_dir/bin/bridge_bench" "$build_dir/bin/tillora-pos" bench/RESULTS.md
else
  xvfb-run -a -s "-screen 0 1600x1000x24" \
    "$build_dir/bin/bridge_bench" "$build_dir/bin/tillora-pos" bench/RESULTS.md
fi
# Crash and fault trials of the whole till: lost and doubled sales.
node bench/reliability/run.mjs "$build_dir"
