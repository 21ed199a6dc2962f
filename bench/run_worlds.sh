#!/usr/bin/env bash
# Times whole runs of quimeral on the benchmark worlds.
#
# Each world runs N times in a scratch directory, its output going to
# /dev/null, with the tests' fake clock preloaded (tests/e2e/reloj_falso.cpp) so that
# seeding does not wait for the next second and every run builds the same
# world. One more run per world measures the peak resident memory. Prints,
# per world, the median and fastest wall time and the peak memory, then the
# large/half ratio, which shows how the cost grows with the world's size.
#
#   bench/run_worlds.sh [-b QUIMERAL] [-d BUILD_DIR] [-n RUNS] [WORLD...]
#
#   -b  the quimeral to time (default: a release build made in BUILD_DIR)
#   -d  where to make that build (default: build/worlds in the repository)
#   -n  timed runs per world (default 5)
#   WORLD  names in bench/worlds (medium, half, large) or settings files;
#          default every bench/worlds/*.ini
set -euo pipefail

cd "$(dirname "${BASH_SOURCE[0]}")/.."
raiz=$PWD

binario=""
construccion="$raiz/build/worlds"
corridas=5
while getopts "b:d:n:h" opcion; do
  case $opcion in
    b) binario=$OPTARG ;;
    d) construccion=$OPTARG ;;
    n) corridas=$OPTARG ;;
    *) sed -n '2,17s/^# \{0,1\}//p' "$0"; exit 2 ;;
  esac
done
shift $((OPTIND - 1))
if ! [[ $corridas =~ ^[1-9][0-9]*$ ]]; then
  echo "run_worlds: -n wants a positive count" >&2
  exit 2
fi

mundos=()
if (($# == 0)); then
  # Smallest first, then any other world of the folder.
  for m in medium half large; do
    if [[ -f $raiz/bench/worlds/$m.ini ]]; then mundos+=("$raiz/bench/worlds/$m.ini"); fi
  done
  shopt -s nullglob
  for m in "$raiz"/bench/worlds/*.ini; do
    case $(basename "$m") in medium.ini | half.ini | large.ini) ;; *) mundos+=("$m") ;; esac
  done
  shopt -u nullglob
  if ((${#mundos[@]} == 0)); then
    echo "run_worlds: no worlds in bench/worlds" >&2
    exit 2
  fi
else
  for m in "$@"; do
    if [[ -f $m ]]; then
      mundos+=("$(realpath "$m")")
    elif [[ -f $raiz/bench/worlds/$m.ini ]]; then
      mundos+=("$raiz/bench/worlds/$m.ini")
    else
      echo "run_worlds: no world '$m'" >&2
      exit 2
    fi
  done
fi

if [[ -z $binario ]]; then
  echo "building quimeral (release) in $construccion" >&2
  cmake -S "$raiz" -B "$construccion" -DCMAKE_BUILD_TYPE=Release -DQUIMERAL_TESTS=OFF \
    -DQUIMERAL_BENCHMARKS=OFF >/dev/null
  cmake --build "$construccion" --target quimeral -j "$(nproc)" >/dev/null
  binario=$construccion/quimeral
fi
binario=$(realpath "$binario")
[[ -x $binario ]] || { echo "run_worlds: $binario is not executable" >&2; exit 2; }

temporal=$(mktemp -d)
trap 'rm -rf "$temporal"' EXIT

reloj=$temporal/reloj_falso.so
"${CXX:-c++}" -O2 -shared -fPIC -o "$reloj" "$raiz/tests/e2e/reloj_falso.cpp"
export QUIMERAL_RELOJ_INICIO=1800000000
# The clock must really be the fake one, or every run would wait for a second
# and seed differently.
if [[ $(LD_PRELOAD=$reloj date +%s) != 1800000000 ]]; then
  echo "run_worlds: the fake clock did not take over the wall clock" >&2
  exit 1
fi

if [[ -x /usr/bin/time ]]; then
  medidor="/usr/bin/time"
else
  medidor="polling /proc (approximate)"
fi

ahora() {
  if [[ -n ${EPOCHREALTIME:-} ]]; then echo "$EPOCHREALTIME"; else date +%s.%N; fi
}

# One run of quimeral in the current directory; fails with its exit status.
correr() {
  LD_PRELOAD=$reloj "$binario" >/dev/null
}

# Peak resident memory of one run, in KiB.
memoria() {
  if [[ -x /usr/bin/time ]]; then
    # The fake clock goes to quimeral only, through env: time keeps the real one.
    /usr/bin/time -f %M -o "$temporal/memoria" env LD_PRELOAD="$reloj" "$binario" >/dev/null
    tail -n 1 "$temporal/memoria"
    return
  fi
  # No GNU time: read the high-water mark until the process ends. Growth in
  # its last few milliseconds can be missed.
  LD_PRELOAD=$reloj "$binario" >/dev/null &
  local pid=$! pico=0 v
  while v=$(awk '/^VmHWM:/ {print $2}' "/proc/$pid/status" 2>/dev/null) && [[ -n $v ]]; do
    ((v > pico)) && pico=$v
    sleep 0.005
  done
  wait "$pid"
  echo "$pico"
}

mediana() {
  sort -g | awk '{v[NR] = $1} END {
    if (NR % 2) print v[(NR + 1) / 2]; else print (v[NR / 2] + v[NR / 2 + 1]) / 2 }'
}

echo "quimeral: $binario"
echo "runs per world: $corridas; peak memory: $medidor; wall clock faked, output to /dev/null"
printf '\n%-10s %12s %12s %12s\n' world median_s fastest_s peak_MB
declare -A medianas=()
for ini in "${mundos[@]}"; do
  nombre=$(basename "$ini" .ini)
  dir=$temporal/$nombre
  mkdir -p "$dir"
  cp "$ini" "$dir/Quimeral.ini"
  pushd "$dir" >/dev/null
  tiempos=()
  for ((i = 0; i < corridas; i++)); do
    inicio=$(ahora)
    correr || { echo "run_worlds: quimeral failed on $nombre (status $?)" >&2; exit 1; }
    fin=$(ahora)
    tiempos+=("$(awk -v a="$inicio" -v b="$fin" 'BEGIN {printf "%.6f", b - a}')")
  done
  pico=$(memoria)
  popd >/dev/null
  medianas[$nombre]=$(printf '%s\n' "${tiempos[@]}" | mediana)
  rapida=$(printf '%s\n' "${tiempos[@]}" | sort -g | head -n 1)
  awk -v n="$nombre" -v m="${medianas[$nombre]}" -v r="$rapida" -v k="$pico" \
    'BEGIN {printf "%-10s %12.4f %12.4f %12.1f\n", n, m, r, k / 1024}'
done

if [[ -n ${medianas[large]:-} && -n ${medianas[half]:-} ]]; then
  awk -v l="${medianas[large]}" -v h="${medianas[half]}" \
    'BEGIN {printf "\nlarge/half: %.2f (median wall times)\n", l / h}'
fi
echo "(MB = 2^20 bytes; times include starting the process)"
