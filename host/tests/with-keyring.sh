#!/usr/bin/env bash
# Runs a command inside a private D-Bus session with an unlocked gnome-keyring, so tests use
# a real Secret Service without touching the user's own keyring.
set -euo pipefail
if [ -z "${QUILLON_KEYRING_INNER:-}" ]; then
  home=$(mktemp -d)
  trap 'rm -rf "$home"' EXIT
  export HOME="$home" XDG_DATA_HOME="$home/.local/share" XDG_CONFIG_HOME="$home/.config" XDG_CACHE_HOME="$home/.cache"
  export XDG_RUNTIME_DIR="$home/run"
  mkdir -p "$XDG_RUNTIME_DIR" && chmod 700 "$XDG_RUNTIME_DIR"
  status=0
  QUILLON_KEYRING_INNER=1 dbus-run-session -- "$0" "$@" || status=$?
  exit "$status"
fi
# The password only unlocks this throwaway keyring.
eval "$(printf 'throwaway\n' | gnome-keyring-daemon --unlock --components=secrets)"
export GNOME_KEYRING_CONTROL
"$@"
