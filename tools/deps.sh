#!/bin/sh
# The one place that knows the Debian packages quimeral needs.
#
#   tools/deps.sh run    what building and running the program needs
#   tools/deps.sh python-module  what building and using the Python module (quimeral._core) needs
#   tools/deps.sh python that, its tests and its notebook
#   tools/deps.sh test   that, and what every test needs
#   tools/deps.sh cluster  a Slurm and ssh cluster on this machine (tools/cluster.sh)
#   tools/deps.sh ci     the tests', the cluster's, the fuzzers' runtime and the static checkers
#
# Installs what is missing when it runs as root (apt-get); otherwise names
# the packages to install and fails.
set -eu

run="cmake g++ make gettext libcli11-dev nlohmann-json3-dev libboost-dev"
# The system interpreter's own packages: the module is built for /usr/bin/python3.
module="python3 python3-dev pybind11-dev python3-pybind11 python3-numpy python3-pandas python3-tqdm"
python="$module python3-pytest python3-matplotlib jupyter-nbconvert python3-ipykernel"
test="$run $python libgtest-dev libgmock-dev libbenchmark-dev librsvg2-bin libxml2-utils zlib1g-dev parallel locales"
cluster="slurmctld slurmd slurm-client munge openssh-server openssh-client rsync iproute2 util-linux"
ci="$test $cluster clang libclang-rt-14-dev clang-format clang-tidy cppcheck"

case "${1:-}" in
  run) wanted=$run ;;
  python-module) wanted="$run $module" ;;
  python) wanted="$run $python" ;;
  test) wanted=$test ;;
  cluster) wanted=$cluster ;;
  ci) wanted=$ci ;;
  *) echo "usage: tools/deps.sh run|python-module|python|test|cluster|ci" >&2; exit 2 ;;
esac

missing=""
for p in $wanted; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" ||
    missing="$missing $p"
done
[ -z "$missing" ] && exit 0
if [ "$(id -u)" -eq 0 ]; then
  apt-get update -q && DEBIAN_FRONTEND=noninteractive apt-get install -y -q $missing
else
  echo "missing Debian packages:$missing (install them: sudo apt-get install -y$missing)" >&2
  exit 1
fi
