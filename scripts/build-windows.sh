#!/usr/bin/env bash
# Cross-builds the Windows program into build-windows/ with Debian's mingw-w64:
#   build-windows/quillon.exe                 the program (GUI subsystem, C++ runtime linked in)
#   build-windows/quillon-setup-{version}.exe the NSIS installer (per user; /passive for the updater)
# plus the Windows tests (`ctest --test-dir build-windows` runs them under Wine).
# brotli and libsodium are built from Debian's source packages with the cross compiler, once per
# build folder; the packer that makes the UI archive is built for this machine in build-windows/native.
# Arguments go to `cmake --build`. QUILLON_WINDOWS_OUT builds into another folder and
# QUILLON_WINDOWS_CONFIGURE adds configure settings (scripts/release.sh uses both).
set -euo pipefail
cd "$(dirname "$0")/.."
out=${QUILLON_WINDOWS_OUT:-build-windows}
deps="$PWD/build-windows/deps"
triple=x86_64-w64-mingw32
jobs=${QUILLON_JOBS:-2}
mkdir -p "$deps/src"

# One Debian source package, unpacked with Debian's patches, built once into $deps.
build_source_package() {
  local package=$1 marker="$deps/.$1-built"
  [ -f "$marker" ] && return 0
  echo "build-windows: building $package for Windows from Debian's sources"
  rm -rf "${deps:?}/src/$package"
  mkdir -p "$deps/src/$package"
  (cd "$deps/src/$package" && apt-get source -q "$package" >/dev/null 2>&1) || {
    echo "build-windows: 'apt-get source $package' failed (scripts/setup.sh adds Debian's source lists)" >&2
    exit 1
  }
  local tree
  tree=$(find "$deps/src/$package" -mindepth 1 -maxdepth 1 -type d | head -n1)
  case "$package" in
    brotli)
      cmake -S "$tree" -B "$tree/build-windows" -G Ninja -DCMAKE_BUILD_TYPE=Release \
        -DCMAKE_TOOLCHAIN_FILE="$PWD/cmake/mingw-w64-x86_64.cmake" -DCMAKE_INSTALL_PREFIX="$deps" \
        -DBUILD_SHARED_LIBS=OFF -DBROTLI_DISABLE_TESTS=ON >/dev/null
      cmake --build "$tree/build-windows" -j "$jobs" >/dev/null
      cmake --install "$tree/build-windows" >/dev/null
      ;;
    libsodium)
      # Debian's source has no generated configure script; autogen.sh makes it.
      (cd "$tree" && ./autogen.sh -s >/dev/null 2>&1 && ./configure -q --host="$triple" --prefix="$deps" --disable-shared --enable-static \
         --enable-minimal --disable-pie CC="$triple-gcc-posix" >/dev/null && make -s -j "$jobs" >/dev/null 2>&1 &&
         make -s install >/dev/null)
      ;;
  esac
  touch "$marker"
}
build_source_package brotli
build_source_package libsodium
# nlohmann-json is header-only: its Debian package's headers, without the rest of /usr/include.
mkdir -p "$deps/include"
rm -rf "$deps/include/nlohmann"
cp -r /usr/include/nlohmann "$deps/include/nlohmann"

# The archive packer runs here, at build time.
cmake -S . -B build-windows/native -G Ninja -DCMAKE_BUILD_TYPE=Release -DQUILLON_WITH_HOST=OFF -DQUILLON_WITH_UI=OFF \
  -DQUILLON_WITH_BENCH=OFF >/dev/null
cmake --build build-windows/native --target pack_archive -j "$jobs" >/dev/null

settings=()
key_dir=${QUILLON_RELEASE_KEY_DIR:-$HOME/.config/quillon}
if [ -f "$key_dir/release.pub" ]; then
  settings+=("-DQUILLON_UPDATE_PUBLIC_KEY=$(base64 -w0 < "$key_dir/release.pub")")
fi
if [ -n "${QUILLON_WARNINGS_AS_ERRORS:-}" ]; then
  settings+=("-DQUILLON_WARNINGS_AS_ERRORS=$QUILLON_WARNINGS_AS_ERRORS")
fi
# -O2 as the Linux build has: GCC 12's -O3 reports false overlaps inside std::string (GCC bug 105329).
cmake -S . -B "$out" -G Ninja -DCMAKE_BUILD_TYPE=Release -DCMAKE_CXX_FLAGS_RELEASE="-O2 -DNDEBUG" \
  -DCMAKE_TOOLCHAIN_FILE="$PWD/cmake/mingw-w64-x86_64.cmake" -DQUILLON_WINDOWS_DEPS="$deps" \
  -DQUILLON_PACK_ARCHIVE="$PWD/build-windows/native/host/pack_archive" -DQUILLON_WITH_BENCH=OFF \
  "${settings[@]}" ${QUILLON_WINDOWS_CONFIGURE:-} >/dev/null  # split into its settings on purpose
cmake --build "$out" -j "$jobs"
