#!/bin/sh
# Builds quimeral in release mode and runs every test, after installing
# what they need (tools/deps.sh).
set -eu
cd "$(dirname "$0")/.."
./tools/deps.sh test
# The cluster test runs only as root (it makes network namespaces); as
# anyone else it reports itself skipped, so its packages are root's to add.
if [ "$(id -u)" -eq 0 ]; then ./tools/deps.sh cluster; fi
jobs=$(nproc 2>/dev/null || echo 2)
cmake --preset release
cmake --build --preset release -j "$jobs"
ctest --preset release -j "$jobs"
