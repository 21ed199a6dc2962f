#!/bin/sh
# Static checks: the format of every tracked C++ file (clang-format), then
# clang-tidy and cppcheck over the code of every folder of tools/carpetas,
# the Python module's included. A checker that is not installed is a
# failure, named with the Debian package that brings it (tools/deps.sh ci
# installs them all), so that a check never passes for want of its tool.
# The script exits non-zero when any of them reports something.
#
# clang-tidy reads the compilation database of build/static (or of the
# folder named by QUIMERAL_STATIC_BUILD), which is configured for it.
set -u
cd "$(dirname "$0")/.." || exit 1

jobs=$(nproc 2>/dev/null || echo 2)
build=${QUIMERAL_STATIC_BUILD:-build/static}
status=0

first() {
  for tool in "$@"; do
    if command -v "$tool" >/dev/null 2>&1; then
      echo "$tool"
      return 0
    fi
  done
  return 1
}

missing() {
  echo "== $1 not installed: install the Debian package $1 (sudo apt-get install -y $1, or tools/deps.sh ci)" >&2
  status=1
}

folders=$(sed 's/#.*//' tools/carpetas | awk 'NF { print $1 }')
# shellcheck disable=SC2086 # the folders are words of the list
sources() { for f in $folders; do git ls-files "$f/*.cpp"; done; }

if format=$(first clang-format clang-format-14); then
  echo "== $format"
  git ls-files '*.cpp' '*.h' | xargs "$format" --dry-run --Werror || status=1
else
  missing clang-format
fi

if tidy=$(first clang-tidy clang-tidy-14); then
  echo "== $tidy"
  # Configured every time, so that the database lists every current source,
  # the Python module's too (which needs pybind11: tools/deps.sh python-module).
  mkdir -p "$build"
  if ! cmake -S . -B "$build" -DCMAKE_EXPORT_COMPILE_COMMANDS=ON -DQUIMERAL_TESTS=OFF \
    -DQUIMERAL_BENCHMARKS=OFF -DQUIMERAL_PYTHON=ON -DPython3_EXECUTABLE=/usr/bin/python3 \
    >"$build/configure.log" 2>&1; then
    cat "$build/configure.log" >&2
    echo "== the tree does not configure for clang-tidy (the Python module's packages: tools/deps.sh python-module)" >&2
    status=1
  fi
  # Every warning counts; the checks and their exceptions are in .clang-tidy.
  # Its own errors (a source it cannot compile, say) count as findings and
  # are shown; only its count of warnings hidden by the configuration is noise.
  report=$(mktemp)
  sources | xargs -P "$jobs" -n 1 "$tidy" -p "$build" --quiet --warnings-as-errors='*' \
    >"$report" 2>&1 || status=1
  grep -v -E '^[0-9]+ warnings? (and [0-9]+ errors? )?generated\.$' "$report" || true
  rm -f "$report"
else
  missing clang-tidy
fi

if command -v cppcheck >/dev/null 2>&1; then
  echo "== cppcheck"
  # tools/pybind11.cfg tells it what the module's macros write.
  # shellcheck disable=SC2086 # the folders are words of the list
  cppcheck --enable=warning,performance,portability --std=c++20 --language=c++ -I . \
    --library=tools/pybind11.cfg --inline-suppr --quiet --error-exitcode=1 -j "$jobs" $folders ||
    status=1
else
  missing cppcheck
fi

if [ "$status" -eq 0 ]; then
  echo "static checks: clean"
else
  echo "static checks: findings above" >&2
fi
exit "$status"
