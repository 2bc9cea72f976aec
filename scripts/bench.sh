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
echo "    (goals: at most 1.0x its time and 1.05x its memory; the sign-in screen; the minimal host renders as the program does)"
runner=(npx --no-install tsx host/bench/startup_bench.ts build/host/bench/quillon-minimal-host
        build/host/quillon-startup-real build/host/quillon-startup-10k)
if [ -z "${DISPLAY:-}" ]; then
  xvfb-run -a -s "-screen 0 1600x1000x24" "${runner[@]}"
else
  "${runner[@]}"
fi

echo
echo "=== memory: the bots page with 200 bots drawn (signed in, list scrolled through), against the minimal host"
echo "    (goal: the largest process at most 1.2x the minimal host's; its time is how long sign-in and drawing took)"
# The probe builds talk to the service of the build settings, the local service on port 8080.
if curl -fsS -o /dev/null --max-time 2 http://127.0.0.1:8080/ 2>/dev/null; then
  echo "    skipped: something already answers on 127.0.0.1:8080; stop it to measure the bots page"
  exit 0
fi
node --import tsx dev-service/src/main.ts --port 8080 --ui-dir build/ui-dist --test-mode --fleet-size 200 >/dev/null 2>&1 &
service_pid=$!
trap 'kill "$service_pid" 2>/dev/null || true' EXIT
for _ in $(seq 1 100); do
  curl -fsS -o /dev/null --max-time 1 http://127.0.0.1:8080/ 2>/dev/null && break
  sleep 0.2
done
token=$(curl -fsS http://127.0.0.1:8080/__test/demo-sign-ins |
  node -e 'let t="";process.stdin.on("data",(c)=>(t+=c)).on("end",()=>console.log(JSON.parse(t).signIns.find((s)=>s.username==="anna").token))')
bots_runner=(env QUILLON_PROBE_STEP=bots QUILLON_PROBE_SIGN_IN="anna $token" QUILLON_STARTUP_RUNS="${QUILLON_BOTS_RUNS:-7}"
             npx --no-install tsx host/bench/startup_bench.ts build/host/bench/quillon-minimal-host build/host/quillon-startup-real)
if [ -z "${DISPLAY:-}" ]; then
  xvfb-run -a -s "-screen 0 1600x1000x24" "${bots_runner[@]}"
else
  "${bots_runner[@]}"
fi
