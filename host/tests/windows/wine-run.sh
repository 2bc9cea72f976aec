#!/usr/bin/env bash
# Runs a Windows program under Wine in the build folder's own prefix, quietly:
#   wine-run.sh PREFIX program.exe [arguments]   (the build's cross-compiling emulator)
#   wine-run.sh PREFIX --init                     makes the prefix once (the tests' set-up)
# Without QUILLON_WINE_DISPLAY the program gets no display (the window tests set it to theirs).
set -euo pipefail
prefix=$1
shift
export WINEPREFIX=$prefix WINEARCH=win64 WINEDEBUG=-all
# No Mono or Gecko: nothing to download, and no prompt asking for them.
export WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"
if [ -n "${QUILLON_WINE_DISPLAY:-}" ]; then
  export DISPLAY=$QUILLON_WINE_DISPLAY
else
  unset DISPLAY WAYLAND_DISPLAY
fi
if [ "${1:-}" = "--init" ]; then
  if [ ! -f "$prefix/system.reg" ]; then
    mkdir -p "$prefix"
    wineboot -i >/dev/null 2>&1 || true
    wineserver -w
    if [ ! -f "$prefix/system.reg" ]; then
      echo "wine-run: could not make the Wine prefix $prefix (try: WINEPREFIX=$prefix wineboot -i)" >&2
      exit 1
    fi
  fi
  exit 0
fi
exec wine "$@"
