#!/usr/bin/env bash
# The program's window under Wine on a virtual display (run inside xvfb-run): it starts, the
# probe looks at it and closes it, and the program then ends by itself with exit code 0.
#   window-test.sh WINE_RUN PREFIX PROGRAM PROBE
set -uo pipefail
wine_run=$1 prefix=$2 program=$3 probe=$4
export QUILLON_WINE_DISPLAY=$DISPLAY
"$wine_run" "$prefix" "$program" &
program_pid=$!
"$wine_run" "$prefix" "$probe"
probe_status=$?
for _ in $(seq 1 100); do
  kill -0 "$program_pid" 2>/dev/null || break
  sleep 0.2
done
if kill -0 "$program_pid" 2>/dev/null; then
  echo "FAILED: the program was still running after its window closed"
  kill "$program_pid"
  exit 1
fi
wait "$program_pid"
program_status=$?
echo "program exit code: $program_status"
[ "$probe_status" -eq 0 ] && [ "$program_status" -eq 0 ]
