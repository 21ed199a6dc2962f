#!/bin/sh
# Builds quimeral in release mode and runs every test, after installing
# what they need (tools/deps.sh).
set -eu
cd "$(dirname "$0")/.."
./tools/deps.sh test
jobs=$(nproc 2>/dev/null || echo 2)
cmake --preset release
cmake --build --preset release -j "$jobs"
ctest --preset release -j "$jobs"
