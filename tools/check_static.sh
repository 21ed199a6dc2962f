#!/bin/sh
# Static checks: the format of every tracked C++ file (clang-format), then
# clang-tidy and cppcheck over the library and the program. Each tool runs
# only when it is installed; the script exits non-zero when any of them
# reports something.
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

sources() { git ls-files 'common/*.cpp' 'hilos/*.cpp' 'salida/*.cpp' 'sensibilidad/*.cpp' 'settings/*.cpp' 'archivos/*.cpp' 'random/*.cpp' 'expr/*.cpp' 'sim/*.cpp' 'lab/*.cpp' 'viz/*.cpp' 'app/*.cpp'; }

if format=$(first clang-format clang-format-14); then
  echo "== $format"
  git ls-files '*.cpp' '*.h' | xargs "$format" --dry-run --Werror || status=1
else
  echo "== clang-format not installed: skipped"
fi

if tidy=$(first clang-tidy clang-tidy-14); then
  echo "== $tidy"
  # Configured every time, so that the database lists every current source.
  cmake -S . -B "$build" -DCMAKE_EXPORT_COMPILE_COMMANDS=ON -DQUIMERAL_TESTS=OFF \
    -DQUIMERAL_BENCHMARKS=OFF >/dev/null || status=1
  # Every warning counts; the checks and their exceptions are in .clang-tidy.
  # Its own errors (a source it cannot compile, say) count as findings and
  # are shown; only its count of warnings hidden by the configuration is noise.
  report=$(mktemp)
  sources | xargs -P "$jobs" -n 1 "$tidy" -p "$build" --quiet --warnings-as-errors='*' \
    >"$report" 2>&1 || status=1
  grep -v -E '^[0-9]+ warnings? (and [0-9]+ errors? )?generated\.$' "$report" || true
  rm -f "$report"
else
  echo "== clang-tidy not installed: skipped"
fi

if command -v cppcheck >/dev/null 2>&1; then
  echo "== cppcheck"
  cppcheck --enable=warning,performance,portability --std=c++20 --language=c++ -I . \
    --inline-suppr --quiet --error-exitcode=1 -j "$jobs" common hilos salida sensibilidad settings random expr sim lab viz app ||
    status=1
else
  echo "== cppcheck not installed: skipped"
fi

if [ "$status" -eq 0 ]; then
  echo "static checks: clean"
else
  echo "static checks: findings above" >&2
fi
exit "$status"
