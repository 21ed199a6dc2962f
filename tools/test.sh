#!/bin/sh
# Builds quimeral in release mode and runs every test.
# Installs the build and test dependencies first when they are missing and
# this runs as root; otherwise names the Debian packages to install.
set -eu
cd "$(dirname "$0")/.."

packages="cmake g++ libgtest-dev libbenchmark-dev"
missing=""
for p in $packages; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing="$missing $p"
done
if [ -n "$missing" ]; then
  if [ "$(id -u)" -eq 0 ]; then
    apt-get update -q && apt-get install -y -q $missing
  else
    echo "missing Debian packages:$missing (install them: sudo apt-get install -y$missing)" >&2
    exit 1
  fi
fi

jobs=$(nproc 2>/dev/null || echo 2)
cmake --preset release
cmake --build --preset release -j "$jobs"
ctest --preset release -j "$jobs"
