#!/usr/bin/env bash
# Builds a release of the program for Linux (the executable) and Windows (the NSIS installer,
# cross-built by scripts/build-windows.sh), signs both with minisign and writes the update
# manifest, which lists each file under its platform key, so each program only finds its own.
#
#   scripts/release.sh VERSION [--out DIR] [--notes TEXT] [--base-url URL] [--key SECRET_KEY] [--linux-only]
#
# The secret key never lives in the repository. By default it is ~/.config/quillon/release.key
# (made on first use, without a password, with its public half beside it as release.pub);
# scripts/build.sh compiles that public key into local builds, so they accept these releases.
# The manifest names the build at {base URL}/download/app/{file}; the base URL defaults to the
# build's service base URL.
set -euo pipefail
cd "$(dirname "$0")/.."

version=${1:?usage: scripts/release.sh VERSION [--out DIR] [--notes TEXT] [--base-url URL] [--key SECRET_KEY]}
shift
key_dir=${QUILLON_RELEASE_KEY_DIR:-$HOME/.config/quillon}
key="$key_dir/release.key"
out="build/updates"
notes=""
base_url=""
windows=1
while [ $# -gt 0 ]; do
  case "$1" in
    --out) out=$2; shift 2 ;;
    --notes) notes=$2; shift 2 ;;
    --base-url) base_url=$2; shift 2 ;;
    --key) key=$2; shift 2 ;;
    --linux-only) windows=0; shift ;;
    *) echo "release: unknown option $1" >&2; exit 2 ;;
  esac
done

if [ ! -f "$key" ]; then
  mkdir -p "$(dirname "$key")"
  chmod 700 "$(dirname "$key")"
  minisign -G -W -p "${key%.key}.pub" -s "$key" >/dev/null
  echo "release: made a new signing key $key (keep it safe; never commit it)"
fi
public_file=$(mktemp)
trap 'rm -f "$public_file"' EXIT
minisign -R -s "$key" -p "$public_file" >/dev/null 2>&1 || cp "${key%.key}.pub" "$public_file"
public_key=$(base64 -w0 < "$public_file")

settings_url=$(node -p 'require("./build-settings.json").serviceBaseUrl')
base_url=${base_url:-$settings_url}
base_url=${base_url%/}

build_dir="build-release"
cmake -S . -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE=Release -DQUILLON_VERSION="$version" \
  -DQUILLON_UPDATE_PUBLIC_KEY="$public_key" -DQUILLON_SERVICE_BASE_URL="$settings_url" \
  -DQUILLON_WITH_BENCH=OFF >/dev/null
cmake --build "$build_dir" --target quillon

mkdir -p "$out"
file="quillon-$version-linux-x86_64"
cp "$build_dir/quillon" "$out/$file"
minisign -S -s "$key" -m "$out/$file" -x "$out/$file.minisig" -t "quillon $version linux-x86_64" >/dev/null

# Platform key, file: one line per build in the manifest.
entries=("linux-x86_64-executable" "$file")

if [ "$windows" -eq 1 ]; then
  windows_build="build-windows-release"
  QUILLON_WINDOWS_OUT="$windows_build" QUILLON_WINDOWS_CONFIGURE="-DQUILLON_VERSION=$version \
-DQUILLON_UPDATE_PUBLIC_KEY=$public_key -DQUILLON_SERVICE_BASE_URL=$settings_url" \
    scripts/build-windows.sh --target quillon-installer
  windows_file="quillon-setup-$version.exe"
  cp "$windows_build/$windows_file" "$out/$windows_file"
  minisign -S -s "$key" -m "$out/$windows_file" -x "$out/$windows_file.minisig" -t "quillon $version windows-x86_64" >/dev/null
  entries+=("windows-x86_64-nsis" "$windows_file")
fi

QUILLON_MANIFEST_OUT="$out/latest.json" node - "$version" "$notes" "$base_url/download/app" "$out" "${entries[@]}" <<'JS'
const fs = require('node:fs');
const path = require('node:path');
const [version, notes, downloads, folder, ...entries] = process.argv.slice(2);
const platforms = {};
for (let i = 0; i < entries.length; i += 2) {
  const [key, file] = [entries[i], entries[i + 1]];
  const signature = fs.readFileSync(path.join(folder, `${file}.minisig`)).toString('base64');
  platforms[key] = { url: `${downloads}/${file}`, signature };
}
const manifest = { version, notes: notes || null, pub_date: new Date().toISOString(), platforms };
fs.writeFileSync(process.env.QUILLON_MANIFEST_OUT, JSON.stringify(manifest, null, 2) + '\n');
JS
echo "release: ${entries[*]} in $out, with $out/latest.json (scripts/run.sh serves build/updates to the program)"
