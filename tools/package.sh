#!/bin/bash
# Makes the installer package: a Release build without the sanitizers (its own build folder),
# the installer's folder with the client's program folder beside it as "vantorix" and that
# folder's manifest of digests, packed into pelquardo-<version>.tar.gz in the build folder.
#
#   tools/package.sh [build folder]      (default build-release)
set -euo pipefail

source_dir=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-build-release}
case "$build" in /*) ;; *) build="$source_dir/$build" ;; esac

cmake -S "$source_dir" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DPQ_SANITIZE=OFF \
  -DPQ_BENCH=OFF
cmake --build "$build" --target Pelquardo Install

package="$build/package"
rm -rf "$package"
mkdir -p "$package"
cp -a "$build/Install/." "$package/"
cp -a "$build/Pelquardo" "$package/vantorix"
# Install refuses a client that is not a program or links a sanitizer's run-time.
QT_QPA_PLATFORM=offscreen "$package/Install" --make-manifest "$package/vantorix"

version=$(tr -d '[:space:]' < "$package/vantorix/version.txt")
archive="$build/pelquardo-${version:-unknown}.tar.gz"
tar -C "$package" -czf "$archive" .
echo "$archive"
