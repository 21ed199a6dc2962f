#!/bin/sh
# Builds quimeral (installing what the build needs, tools/deps.sh) and runs
# it on the shipped default example, examples/Quimeral.ini. Arguments go to
# the program: tools/run_example.sh --seed 7 -n 3
set -eu
cd "$(dirname "$0")/.."
./tools/deps.sh run
jobs=$(nproc 2>/dev/null || echo 2)
cmake -S . -B build/run -DCMAKE_BUILD_TYPE=Release -DQUIMERAL_TESTS=OFF >/dev/null
cmake --build build/run -j "$jobs" >/dev/null
cd examples && exec ../build/run/quimeral "$@"
