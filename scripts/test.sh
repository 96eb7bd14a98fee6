#!/usr/bin/env bash
# Runs every check and test of the project, keeps going after a failing step, and ends with one
# summary line counted from the JUnit reports of all runners.
set -uo pipefail
cd "$(dirname "$0")/.."
build_dir=${1:-build}
results="$build_dir/test-results"
rm -rf "$results" && mkdir -p "$results"

failed_steps=()
step() {
  local name=$1
  shift
  echo "==> $name"
  if ! "$@"; then
    failed_steps+=("$name")
    echo "<== $name FAILED"
  fi
}

cxx_sources() { git ls-files 'host/*.cpp' 'host/*.hpp' 'hq/*.cpp' 'hq/*.hpp' 'bench/*.cpp' 'bench/*.hpp'; }

step "clang-format" bash -c "$(declare -f cxx_sources); cxx_sources | xargs -r clang-format --dry-run --Werror"
step "clang-tidy" scripts/clang-tidy.sh "$build_dir"
step "prettier" npx prettier --check --log-level warn ui e2e bench
step "eslint" npx eslint --max-warnings 0 ui e2e bench
step "vue-tsc" npx vue-tsc --noEmit -p ui/tsconfig.json
# The browser tests and the benches import the interface's modules: a change there must not
# leave them behind.
step "tsc e2e" npx vue-tsc --noEmit -p e2e/tsconfig.json
step "tsc bench" npx vue-tsc --noEmit -p bench/tsconfig.json

step "ctest" ctest --test-dir "$build_dir" --output-on-failure --output-junit "$PWD/$results/ctest.xml"
step "vitest" env TILLORA_BUILD_DIR="$build_dir" npx vitest run --config ui/vitest.config.ts \
  --reporter=default --reporter=junit --outputFile.junit="$PWD/$results/vitest.xml"
if [[ -f e2e/playwright.config.ts ]]; then
  step "playwright" env PLAYWRIGHT_JUNIT_OUTPUT_NAME="$results/playwright.xml" \
    TILLORA_BUILD_DIR="$build_dir" npx playwright test --config e2e/playwright.config.ts \
    --reporter=list,junit
fi

node scripts/junit-summary.mjs "$results"/*.xml
if ((${#failed_steps[@]})); then
  echo "failed steps: ${failed_steps[*]}"
  exit 1
fi
