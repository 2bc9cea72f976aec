#!/usr/bin/env bash
# Sets up, builds, starts the local service with demo data and opens the program against it.
set -euo pipefail
cd "$(dirname "$0")/.."

if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  cat >&2 <<'MSG'
No display: the program opens a window, so it needs a graphical session.
Run it from a desktop session, or give it a virtual display:
  sudo apt-get install -y xvfb xauth && xvfb-run -a ./scripts/run.sh
(under xvfb-run nothing is visible; take screenshots with `import -window root shot.png`).
MSG
  exit 1
fi

scripts/setup.sh
scripts/build.sh --target quillon  # the program only: tests and benchmarks are for scripts/test.sh

service_pid=""
if curl -fsS -o /dev/null --max-time 2 http://127.0.0.1:8080/ 2>/dev/null; then
  echo "run: a service already answers on http://127.0.0.1:8080; using it"
else
  node --import tsx dev-service/src/main.ts --port 8080 --ui-dir build/ui-dist --database build/dev-service.db --import-state build/dev-service-state.json --updates-dir build/updates &
  service_pid=$!
  trap 'kill "$service_pid" 2>/dev/null || true; wait "$service_pid" 2>/dev/null || true' EXIT
  for _ in $(seq 1 50); do
    curl -fsS -o /dev/null --max-time 1 http://127.0.0.1:8080/ 2>/dev/null && break
    sleep 0.2
  done
fi

./build/quillon
