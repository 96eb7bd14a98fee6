#!/usr/bin/env bash
# Runs the benchmarks and rewrites bench/RESULTS.md. Never part of `make test`.
set -euo pipefail
cd "$(dirname "$0")/.."
build_dir=${1:-build}
"$build_dir/bin/bench_sql_service" bench/RESULTS.md
node bench/store/run.mjs "$build_dir"
"$build_dir/bin/bench_hq" bench/RESULTS.md
