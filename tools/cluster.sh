#!/bin/sh
# A small cluster on this machine, to try the sweep scripts on a real Slurm
# and a real ssh: a controller host "ctl" (slurmctld, munged; also the login
# host) and two compute hosts "node1" and "node2" (slurmd and sshd each).
# Every host is a network namespace of its own on a private bridge, with its
# own hostname and hosts file, and no route out: its traffic stays between
# these three hosts. Needs root and tools/deps.sh cluster.
#
#   tools/cluster.sh up          start it (about 2 s)
#   tools/cluster.sh run CMD...  run CMD on the login host, with sbatch,
#                                squeue, ssh node1 (scp, rsync) and parallel
#                                set up for it
#   tools/cluster.sh down        stop everything it started, remove it all
#
# QUIMERAL_CLUSTER names the folder that holds its state (default
# /tmp/quimeral-cluster; no spaces); several clusters in several folders
# may run at once.
set -eu
PATH=$PATH:/usr/sbin:/sbin  # the daemons, for a PATH without them

dir=${QUIMERAL_CLUSTER:-/tmp/quimeral-cluster}
case $dir in /*) ;; *) dir=$PWD/$dir ;; esac  # the daemons' files name it from anywhere
hosts="ctl node1 node2"
net=10.77.0      # inside the private bridge only
cpus=2           # each compute host's CPUs as Slurm sees them

die() {
  echo "cluster.sh: $*" >&2
  exit 1
}

# The address of a host on the bridge.
address() {
  case $1 in ctl) echo "$net.1" ;; node1) echo "$net.2" ;; node2) echo "$net.3" ;; esac
}

# wait_for SECONDS MESSAGE COMMAND...: up to SECONDS for COMMAND to succeed,
# else fails with MESSAGE.
wait_for() {
  w_tries=$(($1 * 10)) w_message=$2
  shift 2
  while ! "$@" >/dev/null 2>&1; do
    w_tries=$((w_tries - 1))
    [ "$w_tries" -gt 0 ] || die "$w_message (logs in $dir/log)"
    sleep 0.1
  done
}

holder() { sed -n "s/^holder-$1 //p" "$dir/pids"; }

# Runs a command inside a host: its network, hostname and mounts.
on() {
  o_host=$1
  shift
  nsenter -t "$(holder "$o_host")" --net --uts --mount -- "$@"
}

# A daemon on a host, in the foreground of a process whose id is kept.
daemon() {
  d_name=$1 d_host=$2
  shift 2
  nsenter -t "$(holder "$d_host")" --net --uts --mount -- "$@" </dev/null >>"$dir/log/$d_name.log" 2>&1 &
  echo "$d_name $!" >>"$dir/pids"
}

check_tools() {
  [ "$(id -u)" -eq 0 ] || die "needs root (network namespaces and daemons); run it with sudo"
  for t in unshare nsenter ip munged slurmctld slurmd sbatch /usr/sbin/sshd ssh ssh-keygen rsync; do
    command -v "$t" >/dev/null 2>&1 || die "$t not found: install the cluster packages (tools/deps.sh cluster)"
  done
  case $dir in
    *[[:space:]]*) die "QUIMERAL_CLUSTER must not hold spaces: $dir" ;;
    /run | /run/*) die "QUIMERAL_CLUSTER must not be under /run (each host has its own /run): $dir" ;;
  esac
}

# A host: a process that holds its namespaces, with its hostname, its hosts
# file, name lookup from files only, and a /run of its own (sshd needs
# /run/sshd; nothing of it reaches the machine's /run). On the compute
# hosts root's home is the cluster's home folder, which they share.
start_host() {
  case $1 in ctl) s_passwd=/etc/passwd ;; *) s_passwd=$dir/passwd ;; esac
  unshare --net --uts --mount sh -c '
    hostname "$1" && ip link set lo up &&
    mount --bind "$2/hosts" /etc/hosts && mount --bind "$2/nsswitch.conf" /etc/nsswitch.conf &&
    mount --bind "$3" /etc/passwd &&
    mount -t tmpfs -o mode=755 quimeral-run /run && mkdir /run/sshd &&
    touch "$2/ready-$1" && exec sleep infinity' sh "$1" "$dir" "$s_passwd" \
    </dev/null >>"$dir/log/host-$1.log" 2>&1 &
  echo "holder-$1 $!" >>"$dir/pids"
}

link_host() {
  l_pid=$(holder "$1")
  ip link add "qm${id}$1" type veth peer name eth0 netns "$l_pid"
  ip link set "qm${id}$1" master "qm${id}br" up
  on "$1" ip addr add "$(address "$1")/24" dev eth0
  on "$1" ip link set eth0 up
}

write_slurm_conf() {
  memory=$(awk '/^MemTotal/ { print int($2 / 1024 / 4) }' /proc/meminfo)
  cat >"$dir/slurm.conf" <<EOF
ClusterName=quimeral$id
SlurmctldHost=ctl($(address ctl))
SlurmUser=root
SlurmdUser=root
AuthType=auth/munge
CredType=cred/munge
AuthInfo=socket=$dir/munge/munge.socket
ProctrackType=proctrack/linuxproc
TaskPlugin=task/none
SelectType=select/cons_tres
SelectTypeParameters=CR_Core
SlurmdParameters=config_overrides
StateSaveLocation=$dir/slurmctld
SlurmdSpoolDir=$dir/spool/%n
SlurmctldPidFile=$dir/slurmctld.pid
SlurmdPidFile=$dir/spool/%n/slurmd.pid
SlurmctldLogFile=$dir/log/slurmctld.log
SlurmdLogFile=$dir/log/slurmd-%n.log
MailProg=/bin/true
MpiDefault=none
ReturnToService=2
MinJobAge=600
AccountingStorageType=accounting_storage/none
JobCompType=jobcomp/none
NodeName=node1 NodeAddr=$(address node1) CPUs=$cpus RealMemory=$memory State=UNKNOWN
NodeName=node2 NodeAddr=$(address node2) CPUs=$cpus RealMemory=$memory State=UNKNOWN
PartitionName=main Nodes=node1,node2 Default=YES MaxTime=INFINITE State=UP
EOF
}

write_ssh_files() {
  mkdir "$dir/ssh"
  ssh-keygen -q -t ed25519 -N '' -C quimeral-cluster -f "$dir/ssh/host_key"
  ssh-keygen -q -t ed25519 -N '' -C quimeral-cluster -f "$dir/ssh/id"
  cp "$dir/ssh/id.pub" "$dir/ssh/authorized_keys"
  echo "node1,node2,$(address node1),$(address node2) $(cat "$dir/ssh/host_key.pub")" >"$dir/ssh/known_hosts"
  cat >"$dir/ssh/sshd_config" <<EOF
ListenAddress 0.0.0.0
HostKey $dir/ssh/host_key
AuthorizedKeysFile $dir/ssh/authorized_keys
PermitRootLogin prohibit-password
PasswordAuthentication no
KbdInteractiveAuthentication no
UsePAM no
StrictModes no
PidFile none
# Sweeps at once open many connections at once (one for each ssh or rsync
# of a shard): none is turned away before it has logged in.
MaxStartups 200
MaxSessions 200
EOF
  cat >"$dir/ssh/config" <<EOF
Host node1 node2
  User root
  IdentityFile $dir/ssh/id
  IdentitiesOnly yes
  UserKnownHostsFile $dir/ssh/known_hosts
  StrictHostKeyChecking yes
  BatchMode yes
  ConnectTimeout 5
  ServerAliveInterval 5
  ServerAliveCountMax 2
  LogLevel ERROR
  # One connection a host, shared by the many ssh and rsync of a sweep.
  ControlMaster auto
  ControlPath $dir/ssh/master-%h
  ControlPersist 60
EOF
  # Plain ssh and scp on the login host (rsync's too) use the cluster's config.
  mkdir "$dir/bin"
  for t in ssh scp; do
    printf '#!/bin/sh\nexec /usr/bin/%s -F %s "$@"\n' "$t" "$dir/ssh/config" >"$dir/bin/$t"
    chmod +x "$dir/bin/$t"
  done
}

nodes_idle() {
  [ "$(on ctl env SLURM_CONF="$dir/slurm.conf" sinfo -h -N -o %T | grep -c '^idle')" -eq 2 ]
}

up() {
  check_tools
  mkdir -p "$(dirname "$dir")"
  mkdir "$dir" 2>/dev/null || die "$dir exists: is a cluster up? (tools/cluster.sh down first)"
  mkdir -p "$dir/log" "$dir/munge" "$dir/slurmctld" "$dir/spool/node1" "$dir/spool/node2"
  : >"$dir/pids"
  # A name no other cluster of this machine uses (interface names are short).
  while id=$(od -An -N2 -tx2 /dev/urandom | tr -d ' ') && ip link show "qm${id}br" >/dev/null 2>&1; do :; done
  echo "$id" >"$dir/id"
  trap 'echo "cluster.sh: up failed; stopping what started" >&2; down' EXIT
  trap 'exit 130' INT TERM
  {
    for h in $hosts; do echo "$(address "$h") $h"; done
    echo "127.0.0.1 localhost"
  } >"$dir/hosts"
  echo "hosts: files" >"$dir/nsswitch.conf"
  mkdir -m 700 "$dir/home"
  awk -F: -v OFS=: -v home="$dir/home" '$1 == "root" { $6 = home } 1' /etc/passwd >"$dir/passwd"
  ip link add "qm${id}br" type bridge
  ip link set "qm${id}br" up
  for h in $hosts; do start_host "$h"; done
  for h in $hosts; do wait_for 5 "host $h did not start" test -e "$dir/ready-$h"; done
  for h in $hosts; do link_host "$h"; done

  dd if=/dev/urandom of="$dir/munge/munge.key" bs=1024 count=1 2>/dev/null
  chmod 400 "$dir/munge/munge.key"
  chmod 755 "$dir/munge"  # munged refuses a socket folder others cannot read
  daemon munged ctl munged -F --force --socket="$dir/munge/munge.socket" \
    --key-file="$dir/munge/munge.key" --pid-file="$dir/munge/munged.pid" \
    --log-file="$dir/log/munged.log" --seed-file="$dir/munge/seed"
  wait_for 5 "munged did not start" test -S "$dir/munge/munge.socket"

  write_slurm_conf
  daemon slurmctld ctl slurmctld -D -f "$dir/slurm.conf"
  for n in node1 node2; do daemon "slurmd-$n" "$n" slurmd -D -f "$dir/slurm.conf" -N "$n"; done

  write_ssh_files
  for n in node1 node2; do daemon "sshd-$n" "$n" /usr/sbin/sshd -D -e -f "$dir/ssh/sshd_config"; done

  wait_for 20 "the Slurm nodes did not come up" nodes_idle
  for n in node1 node2; do
    wait_for 10 "sshd on $n does not answer" on ctl ssh -F "$dir/ssh/config" "$n" true
  done
  trap - EXIT INT TERM
  echo "cluster up: $dir (tools/cluster.sh run CMD..., tools/cluster.sh down)" >&2
}

# The ids of the processes inside a host's namespaces (jobs, ssh sessions,
# steps), which its daemons started.
inside() {
  i_net=$(readlink "/proc/$1/ns/net" 2>/dev/null) || return 0
  # shellcheck disable=SC2012
  ls -l /proc/[0-9]*/ns/net 2>/dev/null | awk -v n="$i_net" '$NF == n { split($(NF - 2), p, "/"); print p[3] }'
  return 0
}

# A zombie has stopped: only its parent (now init) has yet to reap it.
running() {
  r_state=$(sed 's/.*) //' "/proc/$1/stat" 2>/dev/null | cut -c1) || return 1
  [ -n "$r_state" ] && [ "$r_state" != Z ]
}

# Stops processes by id: TERM, up to 5 s, then KILL.
stop() {
  [ "$#" -gt 0 ] || return 0
  kill -TERM "$@" 2>/dev/null || true
  s_tries=50
  while [ "$s_tries" -gt 0 ]; do
    s_alive=""
    for p in "$@"; do running "$p" && s_alive="$s_alive $p"; done
    [ -n "$s_alive" ] || return 0
    s_tries=$((s_tries - 1))
    sleep 0.1
  done
  # shellcheck disable=SC2086
  kill -KILL $s_alive 2>/dev/null || true
}

down() {
  [ -d "$dir" ] || return 0
  [ -f "$dir/pids" ] || { rm -rf "$dir"; return 0; }
  # shellcheck disable=SC2046
  stop $(grep -v '^holder-' "$dir/pids" | cut -d' ' -f2)
  holders=$(sed -n 's/^holder-[^ ]* //p' "$dir/pids")
  others=""
  for h in $holders; do others="$others $(inside "$h" | grep -vx "$h" || true)"; done
  # shellcheck disable=SC2086
  stop $others
  id=$(cat "$dir/id" 2>/dev/null || true)
  if [ -n "$id" ]; then
    for h in $hosts; do ip link del "qm${id}$h" 2>/dev/null || true; done
    ip link del "qm${id}br" 2>/dev/null || true
  fi
  # shellcheck disable=SC2086
  stop $holders
  rm -rf "$dir"
}

run() {
  [ -f "$dir/pids" ] || die "no cluster up in $dir (tools/cluster.sh up)"
  [ "$#" -gt 0 ] || die "run needs a command"
  # In its place, so that signals reach the command itself.
  exec nsenter -t "$(holder ctl)" --net --uts --mount --wd="$PWD" -- env SLURM_CONF="$dir/slurm.conf" \
    PATH="$dir/bin:$PATH" PARALLEL_SSH="ssh -F $dir/ssh/config" QUIMERAL_CLUSTER="$dir" "$@"
}

case ${1:-} in
  up) up ;;
  down) down ;;
  run) shift && run "$@" ;;
  *) sed -n '2,17s/^# \{0,1\}//p' "$0" >&2 && exit 2 ;;
esac
