#!/usr/bin/env bash
# Builds a release of the program, signs it with minisign and writes the update manifest.
#
#   scripts/release.sh VERSION [--out DIR] [--notes TEXT] [--base-url URL] [--key SECRET_KEY]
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
while [ $# -gt 0 ]; do
  case "$1" in
    --out) out=$2; shift 2 ;;
    --notes) notes=$2; shift 2 ;;
    --base-url) base_url=$2; shift 2 ;;
    --key) key=$2; shift 2 ;;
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

QUILLON_MANIFEST_OUT="$out/latest.json" node - "$version" "$notes" "$base_url/download/app/$file" "$out/$file.minisig" <<'JS'
const fs = require('node:fs');
const [version, notes, url, signatureFile] = process.argv.slice(2);
const signature = fs.readFileSync(signatureFile).toString('base64');
const manifest = {
  version,
  notes: notes || null,
  pub_date: new Date().toISOString(),
  platforms: { 'linux-x86_64-executable': { url, signature } },
};
fs.writeFileSync(process.env.QUILLON_MANIFEST_OUT, JSON.stringify(manifest, null, 2) + '\n');
JS
echo "release: $out/$file and $out/latest.json (scripts/run.sh serves build/updates to the program)"
