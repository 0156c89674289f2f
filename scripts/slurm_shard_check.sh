#!/usr/bin/env bash
# Starts a single-node Slurm on this machine (Debian's slurmctld, slurmd and munge, talking
# over the loopback interface only, with its own configuration, key and sockets under a
# private folder), converts the corpus with a job array of 4 tasks (--shard auto --report),
# converts it again in one local run, and checks that the outputs, the rows and the report
# records are the same. Run as root; installs the packages it needs with apt-get.
#
#   bash scripts/slurm_shard_check.sh [BUILD_DIR] [SOURCE_FOLDER] [TARGET]
#
# Defaults: build, ../shared/corpus, dxf. Exit status 0 when the two runs agree; the work
# folder is then removed unless KEEP=1.
set -euo pipefail

here="$(cd "$(dirname "$0")/.." && pwd)"
build="$(cd "${1:-$here/build}" && pwd)"
sources="$(cd "${2:-$here/../shared/corpus}" && pwd)"
target="${3:-dxf}"
cli="$build/src/cli/vuzuzavarid-cli"
tasks=4
[ -x "$cli" ] || { echo "slurm_shard_check: no program at $cli; build first" >&2; exit 2; }

packages=(slurmctld slurmd slurm-client munge)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if ((${#missing[@]})); then
  apt-get update -qq
  DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

work="$(mktemp -d /tmp/vz-slurm.XXXXXX)"
chmod 755 "$work"
pids=()
stop() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  for pid in "${pids[@]}"; do wait "$pid" 2>/dev/null || true; done
}
trap stop EXIT
mkdir -p "$work"/{etc,state,spool,log,munge}

# munge: a key of this check's own and a private socket.
dd if=/dev/urandom of="$work/munge/munge.key" bs=1024 count=1 status=none
chmod 600 "$work/munge/munge.key"
/usr/sbin/munged --force --key-file="$work/munge/munge.key" --socket="$work/munge/socket" \
  --pid-file="$work/munge/munged.pid" --log-file="$work/log/munged.log" \
  --seed-file="$work/munge/seed" --foreground 2>>"$work/log/munged.log" &
pids+=($!)
for _ in $(seq 50); do [ -S "$work/munge/socket" ] && break; sleep 0.1; done

# Ports off the default ones, so that a Slurm of the machine's own is not disturbed.
ctld_port=16817
slurmd_port=16818
cpus=$(nproc)
cat > "$work/etc/slurm.conf" <<CONF
ClusterName=vzcheck
# Bind to the configured addresses (127.0.0.1), not to every interface.
CommunicationParameters=NoInAddrAny,NoCtldInAddrAny
MailProg=/bin/true
SlurmctldHost=localhost(127.0.0.1)
SlurmctldPort=$ctld_port
SlurmdPort=$slurmd_port
SlurmUser=root
SlurmdUser=root
AuthType=auth/munge
AuthInfo=socket=$work/munge/socket
CredType=cred/munge
StateSaveLocation=$work/state
SlurmdSpoolDir=$work/spool
SlurmctldPidFile=$work/slurmctld.pid
SlurmdPidFile=$work/slurmd.pid
SlurmctldLogFile=$work/log/slurmctld.log
SlurmdLogFile=$work/log/slurmd.log
ProctrackType=proctrack/linuxproc
TaskPlugin=task/none
SelectType=select/cons_tres
SelectTypeParameters=CR_CPU
SchedulerType=sched/builtin
MpiDefault=none
ReturnToService=2
JobCompType=jobcomp/none
AccountingStorageType=accounting_storage/none
JobAcctGatherType=jobacct_gather/none
NodeName=localhost NodeAddr=127.0.0.1 CPUs=$cpus State=UNKNOWN
PartitionName=check Nodes=localhost Default=YES MaxTime=INFINITE State=UP
CONF
export SLURM_CONF="$work/etc/slurm.conf"

/usr/sbin/slurmctld -D -i -f "$SLURM_CONF" >>"$work/log/slurmctld.out" 2>&1 &
pids+=($!)
/usr/sbin/slurmd -D -f "$SLURM_CONF" -N localhost >>"$work/log/slurmd.out" 2>&1 &
pids+=($!)
for _ in $(seq 100); do
  sinfo -h -o '%t' 2>/dev/null | grep -qE '^(idle|mix)' && break
  sleep 0.2
done
sinfo -h -o '%t' | grep -qE '^(idle|mix)' || {
  echo "slurm_shard_check: the node did not come up; logs in $work/log" >&2
  tail -20 "$work"/log/* >&2
  exit 1
}
echo "Slurm up: $(sinfo -h -o '%P %D %c %t')"
echo "Slurm's listening sockets:"
ss -ltnp 2>/dev/null | grep -E ":($ctld_port|$slurmd_port) " || true

options=(--input-format dwg+dxf --target "$target" --no-preserve-date)
cat > "$work/task.sh" <<TASK
#!/usr/bin/env bash
exec /usr/bin/time -f "%e %U %S" -o "$work/slurm/time-\$SLURM_ARRAY_TASK_ID.txt" \
  "$cli" ${options[*]} --shard auto --report "$work/slurm/report-\$SLURM_ARRAY_TASK_ID.jsonl" \
  --output "$work/slurm/out" "$sources"
TASK
chmod +x "$work/task.sh"
mkdir -p "$work/slurm"

echo "Logs and outputs: $work"
start=$(date +%s.%N)
sbatch --wait --array=0-$((tasks - 1)) --cpus-per-task=1 --job-name=vz-shards \
  --output="$work/slurm/rows-%a.txt" --error="$work/slurm/causes-%a.txt" "$work/task.sh" \
  >"$work/slurm/sbatch.txt" || true  # exit status 1 when a file failed: compared below
slurm_seconds=$(echo "$(date +%s.%N) - $start" | bc)
cat "$work/slurm/sbatch.txt"

mkdir -p "$work/local"
start=$(date +%s.%N)
/usr/bin/time -f "%e %U %S" -o "$work/local/time.txt" \
  "$cli" "${options[@]}" --report "$work/local/report.jsonl" --output "$work/local/out" "$sources" \
  >"$work/local/rows.txt" 2>"$work/local/causes.txt" || true
local_seconds=$(echo "$(date +%s.%N) - $start" | bc)

cpu() { awk '{ s += $2 + $3 } END { printf "%.2f", s }' "$@"; }
echo "job array of $tasks tasks: ${slurm_seconds}s wall (submit to end), $(cpu "$work"/slurm/time-*.txt)s CPU;" \
  "one local run: ${local_seconds}s wall, $(cpu "$work/local/time.txt")s CPU"
status=0
/usr/bin/python3 "$here/scripts/shard_compare.py" "$work/local" "$work/slurm" "$tasks" || status=$?
[ "$status" -eq 0 ] && [ -z "${KEEP:-}" ] && rm -rf "$work"
exit "$status"
