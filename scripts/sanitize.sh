#!/usr/bin/env bash
# The whole host, platform code and window included, built with AddressSanitizer and
# UndefinedBehaviorSanitizer and all its CTest suites run; then the bridge, task runner and
# app wiring tests under ThreadSanitizer. The ASan build uses CMake's default generator, so
# the test command also proves that a plain `cmake --build` works.
set -euo pipefail
cd "$(dirname "$0")/.."
jobs=${QUILLON_JOBS:-2}

cmake -S . -B build-asan -DCMAKE_BUILD_TYPE=Debug -DQUILLON_SANITIZE=ON -DQUILLON_WARNINGS_AS_ERRORS=ON \
  -DQUILLON_WITH_BENCH=OFF >/dev/null
if ! cmake --build build-asan -j"$jobs" >build-asan.log 2>&1; then
  tail -n 80 build-asan.log >&2
  exit 1
fi
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
# Leaks are checked in our own tests; GTK, fontconfig and the keyring keep process-long caches.
ASAN_OPTIONS=detect_leaks=1 ctest --test-dir build-asan --output-on-failure --timeout 300 -LE 'window|keyring'
ASAN_OPTIONS=detect_leaks=0 ctest --test-dir build-asan --output-on-failure --timeout 300 -L 'window|keyring'

cmake -S . -B build-tsan -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQUILLON_SANITIZE_THREAD=ON \
  -DQUILLON_WITH_HOST=OFF -DQUILLON_WITH_UI=OFF -DQUILLON_WITH_BENCH=OFF >/dev/null
if ! cmake --build build-tsan -j"$jobs" --target quillon_concurrency_tests >build-tsan.log 2>&1; then
  tail -n 80 build-tsan.log >&2
  exit 1
fi
TSAN_OPTIONS=halt_on_error=1:second_deadlock_stack=1 build-tsan/host/tests/quillon_concurrency_tests --gtest_brief=1
