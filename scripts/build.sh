#!/usr/bin/env bash
# Configures and builds everything (UI, archive, host, tests, benchmarks) into build/.
# Arguments go to `cmake --build`: `scripts/build.sh --target quillon` builds only the program.
# QUILLON_WARNINGS_AS_ERRORS=ON (the test command sets it) fails the build on any warning.
set -euo pipefail
cd "$(dirname "$0")/.."
# Local builds accept updates signed with this machine's release key (see scripts/release.sh).
settings=()
key_dir=${QUILLON_RELEASE_KEY_DIR:-$HOME/.config/quillon}
if [ -f "$key_dir/release.pub" ]; then
  settings+=("-DQUILLON_UPDATE_PUBLIC_KEY=$(base64 -w0 < "$key_dir/release.pub")")
fi
if [ -n "${QUILLON_WARNINGS_AS_ERRORS:-}" ]; then  # else the build folder keeps its choice
  settings+=("-DQUILLON_WARNINGS_AS_ERRORS=$QUILLON_WARNINGS_AS_ERRORS")
fi
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo "${settings[@]}" >/dev/null
cmake --build build "$@"
