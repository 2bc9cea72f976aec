#!/usr/bin/env bash
# Prints the benchmark figures. Needs a build (scripts/build.sh); the start-up benchmark opens
# the window, so it runs under xvfb-run when there is no display.
set -euo pipefail
cd "$(dirname "$0")/.."
cmake --build build >/dev/null

echo "=== archive lookup and decompression (real UI archive)"
QUILLON_ARCHIVE=build/ui-archive.bin build/host/bench/archive_bench --benchmark_min_time=0.5
echo
echo "=== archive lookup and decompression (catalog-sized synthetic archive)"
build/host/bench/archive_bench --benchmark_min_time=0.5

echo
echo "=== start-up: process start to the first screen painted, against a minimal WebKitGTK host"
echo "    (goals: at most 1.15x its time and 1.3x its memory; the sign-in screen, not yet the bots page)"
runner=(npx --no-install tsx host/bench/startup_bench.ts build/host/bench/quillon-minimal-host
        build/host/quillon-startup-real build/host/quillon-startup-10k)
if [ -z "${DISPLAY:-}" ]; then
  xvfb-run -a -s "-screen 0 1600x1000x24" "${runner[@]}"
else
  "${runner[@]}"
fi
