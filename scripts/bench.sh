#!/usr/bin/env bash
# Runs the benchmarks and rewrites bench/RESULTS.md. Never part of `make test`.
set -euo pipefail
cd "$(dirname "$0")/.."
build_dir=${1:-build}
# The window benchmarks need a display; without one the whole run goes under Xvfb.
if [[ -z ${DISPLAY:-} ]]; then
  exec xvfb-run -a -s "-screen 0 1600x1000x24" "$0" "$@"
fi
"$build_dir/bin/bench_sql_service" bench/RESULTS.md
node bench/store/run.mjs "$build_dir"
# The billing screen in the window: search keystroke to painted grid, confirm to success view.
node bench/sale/pos.mjs "$build_dir"
# Finding a bill among 100,000 sales, and the Cash Register with 5,000 sales in the shift.
node bench/records/run.mjs "$build_dir"
# The receipt printer in the window: confirm to the receipt's last byte and to the drawer's pulse.
node bench/printer/receipt.mjs "$build_dir"
"$build_dir/bin/bench_hq" bench/RESULTS.md
# Through the till's bridge, serve and window mode.
"$build_dir/bin/bridge_bench" "$build_dir/bin/tillora-pos" bench/RESULTS.md
# Start-up of the window and of serve mode, and the window's memory with 50,000 products.
node bench/startup/run.mjs "$build_dir"
# Crash and fault trials of the whole till: lost and doubled sales.
node bench/reliability/run.mjs "$build_dir"
# 10,000 queued sales draining to hq in the window: wall time, lost, doubled.
node bench/reliability/windowDrain.mjs "$build_dir"
