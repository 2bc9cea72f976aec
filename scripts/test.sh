#!/usr/bin/env bash
# Sets up and runs every test: C++ units, the real secret store, the host window under Xvfb,
# the UI units, the local service, the browser end-to-end tests, the whole host under the
# sanitizers (window tests included), a short run of each fuzzer, and the Windows build with its
# tests under Wine.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/setup.sh
export QUILLON_WARNINGS_AS_ERRORS=ON  # the project's own code builds without a warning
scripts/build.sh

passed=0
suite() {
  local name=$1
  shift
  echo
  echo "=== $name"
  "$@"
  passed=$((passed + 1))
}

suite "C++ units, secret store, host window" ctest --test-dir build --output-on-failure --timeout 300
suite "TypeScript types" npx --no-install tsc -p tsconfig.json --noEmit
suite "lint" npm run --silent lint
suite "UI units" npx --no-install vitest run
suite "local service" npm run --silent test:service
suite "browser end to end" npm run --silent test:e2e

suite "sanitizers (whole host under ASan + UBSan, bridge and runner under TSan)" scripts/sanitize.sh
suite "fuzzers" scripts/fuzz.sh
suite "Windows build, its tests under Wine" sh -c 'scripts/build-windows.sh && ctest --test-dir build-windows --output-on-failure --timeout 300'

echo
echo "suites: $passed passed, 0 failed"
