#!/bin/sh
# Joins the JSON reports of a sharded run (one per task, from `trimora clean --shard K/N
# --report ...`) into one report shaped like a single run's: interrupted when any share was,
# and every file once, in path order. An input named on the command line that does not
# exist is reported by every share; it appears once. Every share lists the same named
# inputs (they are collected before the shares are taken) and the same skipped files.
#
#   examples/merge-reports.sh REPORTS/*.json > report.json
set -eu
[ $# -gt 0 ] || { echo "usage: $0 REPORT.json..." >&2; exit 2; }
exec jq -s '{interrupted: (map(.interrupted) | any),
             named_inputs: .[0].named_inputs,
             skipped: ([.[].skipped[]?] | unique),
             files: ([.[].files[]] | unique_by([.input, .input_hex]))}' "$@"
