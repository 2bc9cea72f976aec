#!/usr/bin/env bash
# Builds the libFuzzer targets with clang and runs each for QUILLON_FUZZ_SECONDS (default 20).
# By hand, for longer: QUILLON_FUZZ_SECONDS=900 scripts/fuzz.sh
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${QUILLON_FUZZ_SECONDS:-20}
CC=clang CXX=clang++ cmake -S . -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQUILLON_FUZZ=ON \
  -DQUILLON_WITH_HOST=OFF -DQUILLON_WITH_UI=OFF -DQUILLON_WITH_BENCH=OFF >/dev/null
cmake --build build-fuzz
root=$PWD
for fuzzer in fuzz_app_request fuzz_command_bridge fuzz_archive_open fuzz_update_manifest fuzz_minisign_files; do
  work=$(mktemp -d)
  status=0
  (cd "$work" && "$root/build-fuzz/host/fuzz/$fuzzer" -max_total_time="$seconds" -print_final_stats=1 >log 2>&1) || status=$?
  grep -E "number_of_executed_units|ERROR|SUMMARY" "$work/log" | sed "s/^/$fuzzer: /" || true
  if [ "$status" -ne 0 ]; then
    tail -n 60 "$work/log" >&2
    cp "$work"/crash-* "$root/build-fuzz/" 2>/dev/null || true
    rm -rf "$work"
    exit "$status"
  fi
  rm -rf "$work"
done
