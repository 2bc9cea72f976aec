#!/usr/bin/env bash
# The installer under Wine on a virtual display (run inside xvfb-run): installed in passive mode
# (as the updater starts it) into a throwaway folder, the program's files, Start-menu entry and
# uninstall entry where they belong, then the uninstaller removes them again.
#   installer-test.sh WINE_RUN PREFIX INSTALLER PROGRAM WORK_DIR
set -euo pipefail
wine_run=$1 prefix=$2 installer=$3 program=$4 work=$5
export QUILLON_WINE_DISPLAY=$DISPLAY
rm -rf "$work"
mkdir -p "$work"
target="$work/Quillon"
windows_target=$(WINEPREFIX=$prefix WINEDEBUG=-all winepath -w "$target")
uninstall_key='HKCU\Software\Microsoft\Windows\CurrentVersion\Uninstall\com.fenwarden.desktop'
shortcut() { find "$prefix/drive_c/users" -name 'Quillon.lnk' -path '*Start Menu*' 2>/dev/null; }
failures=0
check() {
  if eval "$2"; then echo "ok: $1"; else echo "FAILED: $1"; failures=$((failures + 1)); fi
}

"$wine_run" "$prefix" "$installer" /passive "/D=$windows_target"
check "the program is installed" 'cmp -s "$program" "$target/quillon.exe"'
check "the uninstaller is installed" '[ -f "$target/uninstall.exe" ]'
check "the Start menu has an entry" '[ -n "$(shortcut)" ]'
check "Windows lists the program for removal" '"$wine_run" "$prefix" reg query "$uninstall_key" /v DisplayVersion >/dev/null 2>&1'

# _?= runs the uninstaller in place and waits for it (it then cannot remove its own file).
"$wine_run" "$prefix" "$target/uninstall.exe" /S "_?=$windows_target"
check "the uninstaller removed the program" '[ ! -e "$target/quillon.exe" ]'
check "the uninstaller removed the Start-menu entry" '[ -z "$(shortcut)" ]'
check "the uninstaller removed the uninstall entry" '! "$wine_run" "$prefix" reg query "$uninstall_key" >/dev/null 2>&1'
rm -rf "$work"
[ "$failures" -eq 0 ]
