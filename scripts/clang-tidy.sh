#!/usr/bin/env bash
# clang-tidy over the project's own C++ sources, with the compile commands CMake wrote.
set -euo pipefail
cd "$(dirname "$0")/.."
build_dir=${1:-build}
mapfile -t sources < <(git ls-files 'host/*.cpp' 'hq/*.cpp' 'bench/*.cpp')
((${#sources[@]})) || exit 0
printf '%s\n' "${sources[@]}" | xargs -P "$(nproc)" -n 4 clang-tidy -p "$build_dir" --quiet
