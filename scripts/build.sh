#!/usr/bin/env bash
# Configures and builds everything (UI, archive, host, tests, benchmarks) into build/.
set -euo pipefail
cd "$(dirname "$0")/.."
# Local builds accept updates signed with this machine's release key (see scripts/release.sh).
settings=()
key_dir=${QUILLON_RELEASE_KEY_DIR:-$HOME/.config/quillon}
if [ -f "$key_dir/release.pub" ]; then
  settings+=("-DQUILLON_UPDATE_PUBLIC_KEY=$(base64 -w0 < "$key_dir/release.pub")")
fi
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo "${settings[@]}" >/dev/null
cmake --build build
