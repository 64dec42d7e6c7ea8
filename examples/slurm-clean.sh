#!/bin/sh
# A Slurm array job that cleans one collection on many machines: task K of an array of N
# cleans the K-th share (`trimora clean --shard K/N`) and writes its own report, so the tasks
# need no coordination beyond a file system they all see. examples/merge-reports.sh joins
# the reports into one.
#
#   sbatch --array=1-16 examples/slurm-clean.sh SCANS CLEANED REPORTS [TRIMORA OPTION]...
#
# SCANS, CLEANED and REPORTS must be on the shared file system (relative paths are taken
# from the folder sbatch was called in). Task K writes REPORTS/K.json. The array's indices
# must be a range with step 1 (1-16, 0-15, ...). TRIMORA names the program (default
# `trimora` on the PATH). A task exits with trimora's status: 1 when some of its files failed.
#SBATCH --job-name=trimora-clean
#SBATCH --array=1-16
#SBATCH --cpus-per-task=1
set -eu

if [ $# -lt 3 ] || [ -z "${SLURM_ARRAY_TASK_ID:-}" ]; then
  echo "usage: sbatch --array=1-N $0 SCANS CLEANED REPORTS [TRIMORA OPTION]..." >&2
  exit 2
fi
scans=$1 cleaned=$2 reports=$3
shift 3
share=$((SLURM_ARRAY_TASK_ID - SLURM_ARRAY_TASK_MIN + 1))
mkdir -p "$cleaned" "$reports"
exec "${TRIMORA:-trimora}" clean -q --jobs "${SLURM_CPUS_PER_TASK:-1}" \
  --shard "$share/$SLURM_ARRAY_TASK_COUNT" -o "$cleaned" --report "$reports/$share.json" \
  "$@" "$scans"
