#!/usr/bin/env bash
# Installs what the build, the program and the tests need on a fresh Debian 12 machine:
# the Debian packages listed in scripts/debian-packages.txt, then the npm packages.
set -euo pipefail
cd "$(dirname "$0")/.."

sudo=()
[ "$(id -u)" -eq 0 ] || sudo=(sudo)

# The Windows build compiles brotli and libsodium from Debian's source packages (apt-get source),
# which needs the source lists beside the binary ones: added once, from the same Debian mirrors.
source_list=/etc/apt/sources.list.d/quillon-debian-sources.sources
if ! grep -rqsE '^(Types:.*deb-src|deb-src )' /etc/apt/sources.list /etc/apt/sources.list.d/; then
  sources=$(
    # Debian's main archive only: the security archive's sources are not served by every mirror, and
    # apt-get source fails on the first file it cannot fetch.
    for file in /etc/apt/sources.list.d/*.sources; do
      [ -f "$file" ] && awk 'BEGIN { RS = ""; ORS = "\n\n" } /debian/ && !/security/' "$file" |
        sed -E 's/^Types:.*/Types: deb-src/'
    done
    if [ -f /etc/apt/sources.list ]; then
      grep -v security /etc/apt/sources.list | sed -nE 's/^deb (.*debian.*)$/deb-src \1/p'
    fi
  )
  if [ -n "$sources" ]; then
    echo "setup: adding Debian's source package lists ($source_list)"
    if grep -q '^deb-src ' <<<"$sources"; then source_list=/etc/apt/sources.list.d/quillon-debian-sources.list; fi
    printf '%s\n' "$sources" | "${sudo[@]}" tee "$source_list" >/dev/null
    "${sudo[@]}" apt-get update -q
  fi
fi

mapfile -t wanted < <(grep -vE '^[[:space:]]*(#|$)' scripts/debian-packages.txt)
missing=()
for package in "${wanted[@]}"; do
  dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed" || missing+=("$package")
done
if ((${#missing[@]})); then
  echo "setup: installing ${#missing[@]} Debian packages: ${missing[*]}"
  "${sudo[@]}" apt-get update -q
  DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y -q --no-install-recommends "${missing[@]}"
fi

if ! command -v node >/dev/null || ! node -e 'const [a,b]=process.versions.node.split(".").map(Number); process.exit(a>20||(a===20&&b>=19)?0:1)'; then
  echo "setup: Node.js 20.19 or newer is needed (found: $(node --version 2>/dev/null || echo none))" >&2
  exit 1
fi
if [ ! -f node_modules/.package-lock.json ] || [ package-lock.json -nt node_modules/.package-lock.json ]; then
  echo "setup: installing npm packages"
  npm ci --no-audit --no-fund
fi
