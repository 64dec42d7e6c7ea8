#!/usr/bin/env bash
# Runs `trimora clean --shard` on a real scheduler: starts a one-node Slurm cluster of its
# own (munged, slurmctld and slurmd, with a fresh key, configuration and state in a temporary
# folder, on free ports), submits examples/slurm-clean.sh as an array job of 4 tasks over a
# folder of pages, waits for it, and checks that the shares' outputs and their merged reports
# are exactly those of one plain run. Every daemon it started is stopped on the way out.
#   slurm_array_test.sh TRIMORA SOURCE_DIR
# Exit status 77 (skipped) when Slurm, MUNGE or jq is not installed.
set -euo pipefail
trimora=$(realpath "$1") source=$(realpath "$2")
PATH=$PATH:/usr/sbin:/sbin
tasks=4

for tool in munged slurmctld slurmd sbatch squeue scontrol jq; do
  command -v "$tool" >/dev/null || { echo "slurm_array_test: no $tool, skipped"; exit 77; }
done

work=$(mktemp -d "${TMPDIR:-/tmp}/trimora-slurm.XXXXXX")
chmod 755 "$work" # MUNGE's socket must be reachable by every user
daemons=() job=
# Stops a daemon: politely, then after 5 s for good.
stop() {
  kill "$1" 2>/dev/null || return 0
  for _ in $(seq 50); do kill -0 "$1" 2>/dev/null || break; sleep 0.1; done
  kill -9 "$1" 2>/dev/null || true
  wait "$1" 2>/dev/null || true
}
finish() {
  status=$?
  [ -n "$job" ] && timeout 10 scancel "$job" 2>/dev/null || true
  for ((d = ${#daemons[@]} - 1; d >= 0; d--)); do stop "${daemons[d]}"; done
  if [ "$status" -ne 0 ] && [ "$status" -ne 77 ]; then
    for log in "$work"/log/*; do [ -f "$log" ] && { echo "== $log"; tail -n 20 "$log"; }; done
  fi
  rm -rf "$work"
}
trap finish EXIT
trap 'exit 143' TERM
trap 'exit 130' INT
fail() { echo "slurm_array_test: $*"; exit 1; }
# Waits until command $1 succeeds, polling every 0.2 s, for at most $2 seconds.
wait_for() {
  local deadline=$((SECONDS + $2))
  until eval "$1"; do
    ((SECONDS < deadline)) || return 1
    sleep 0.2
  done
}

# Two TCP ports nobody listens on, so that runs of this test side by side do not meet.
ports=($(python3 -c 'import socket
s=[socket.socket() for _ in range(2)]
[x.bind(("127.0.0.1",0)) for x in s]
print(*[x.getsockname()[1] for x in s])'))

# -- the pages: several formats, a subfolder, a two-page TIFF and a file that fails
pages=$work/run/pages
mkdir -p "$pages/sub" "$work/log" "$work/munge" "$work/socket" "$work/state" "$work/spool"
cp "$source/samples/scan-a4-300dpi.bmp" "$pages/scan.bmp"
"$trimora" convert "$pages/scan.bmp" "$pages/sub/grey.pgm" >/dev/null
"$trimora" convert "$pages/scan.bmp" "$pages/sub/mono.pbm" >/dev/null
"$trimora" clean -q --peel-only -o "$work/tiffs" "$pages/scan.bmp" "$pages/sub/mono.pbm"
tiffcp "$work/tiffs/scan.tif" "$work/tiffs/mono.tif" "$pages/two-pages.tif"
head -c 4000 "$pages/scan.bmp" >"$pages/cut-short.bmp"

# -- one plain run, for reference
cd "$work/run"
plain_status=0
"$trimora" clean -q -o plain --report plain.json pages 2>/dev/null || plain_status=$?
[ "$plain_status" -eq 1 ] || fail "the plain run exited with $plain_status, not 1 (one file fails)"

# -- the cluster
chmod 700 "$work/munge"
head -c 1024 /dev/urandom >"$work/munge/key"
chmod 400 "$work/munge/key"
munged --foreground --key-file="$work/munge/key" --socket="$work/socket/munge" \
  --pid-file="$work/munge/pid" --seed-file="$work/munge/seed" --log-file="$work/log/munged" 2>"$work/log/munged.out" &
daemons+=($!)
node=$(hostname -s)
user=$(id -un)
: >"$work/plugstack.conf"
cat >"$work/slurm.conf" <<CONF
ClusterName=trimoratest
SlurmctldHost=$node(127.0.0.1)
SlurmctldPort=${ports[0]}
SlurmdPort=${ports[1]}
AuthType=auth/munge
AuthInfo=socket=$work/socket/munge
CredType=cred/munge
SlurmUser=$user
SlurmdUser=$user
StateSaveLocation=$work/state
SlurmdSpoolDir=$work/spool
SlurmctldPidFile=$work/slurmctld.pid
SlurmdPidFile=$work/slurmd.pid
SlurmctldLogFile=$work/log/slurmctld
SlurmdLogFile=$work/log/slurmd
PlugStackConfig=$work/plugstack.conf
ProctrackType=proctrack/linuxproc
TaskPlugin=task/none
JobAcctGatherType=jobacct_gather/none
AccountingStorageType=accounting_storage/none
JobCompType=jobcomp/none
MpiDefault=none
SwitchType=switch/none
SelectType=select/cons_tres
SelectTypeParameters=CR_CPU
ReturnToService=2
NodeName=$node NodeAddr=127.0.0.1 CPUs=$(nproc) State=UNKNOWN
PartitionName=main Nodes=ALL Default=YES MaxTime=INFINITE State=UP
CONF
export SLURM_CONF=$work/slurm.conf
wait_for '[ -S "$work/socket/munge" ]' 10 || fail "munged did not start"
slurmctld -D -i >"$work/log/slurmctld.out" 2>&1 &
daemons+=($!)
slurmd -D -N "$node" >"$work/log/slurmd.out" 2>&1 &
daemons+=($!)

wait_for '[ "$(timeout 10 sinfo -h -N -o %t 2>/dev/null)" = idle ]' 60 || fail "the node never came up"

# -- the array job, from the same folder as the plain run, so that the paths match
job=$(TRIMORA=$trimora sbatch --parsable --array=1-$tasks -o "$work/log/task-%a.out" \
  "$source/examples/slurm-clean.sh" pages sharded reports)
job=${job%%;*}
wait_for '[ -z "$(timeout 10 squeue -h -j "$job" 2>/dev/null)" ]' 180 || fail "job $job did not end within 180 s"

# Each task's state and exit status; the share with the failing file exits 1, as the plain
# run does, and every other share exits 0.
states=$(scontrol -o show job "$job" | grep -o 'ArrayTaskId=[0-9]* .*' |
  sed -E 's/ArrayTaskId=([0-9]+) .*JobState=([A-Z]+) .*ExitCode=([0-9]+):.*/\1 \2 \3/' | sort -n)
echo "tasks (index, state, exit status):"
echo "$states"
[ "$(wc -l <<<"$states")" -eq "$tasks" ] || fail "expected $tasks tasks"
[ "$(grep -c ' COMPLETED 0$' <<<"$states")" -eq $((tasks - 1)) ] || fail "tasks did not succeed"
[ "$(grep -c ' FAILED 1$' <<<"$states")" -eq 1 ] || fail "the failing file's task did not exit 1"

# -- the shares together are the plain run
diff -r plain sharded || fail "the shares' outputs differ from the plain run's"
[ "$(ls reports)" = "$(printf '%s.json\n' $(seq $tasks))" ] || fail "not one report per task"
share_files=$(jq -s '[.[].files[]] | length' reports/*.json)
plain_files=$(jq '.files | length' plain.json)
[ "$share_files" -eq "$plain_files" ] || fail "the shares report $share_files files, not $plain_files"
"$source/examples/merge-reports.sh" reports/*.json >merged.json
comparable='del(.files[].pages[].seconds) | .files |= sort_by(.input) | walk(
  if type == "string" then sub("^(plain|sharded)/"; "OUT/") else . end)'
diff <(jq -S "$comparable" plain.json) <(jq -S "$comparable" merged.json) ||
  fail "the merged report differs from the plain run's"
echo "slurm_array_test: $tasks shares of $plain_files files match one plain run"
