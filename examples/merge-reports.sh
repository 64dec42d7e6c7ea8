#!/bin/sh
# Joins the JSON reports of a sharded run (one per task, from `trimora clean --shard K/N
# --report ...`) into one report shaped like a single run's: interrupted when any share was,
# the named inputs as every share lists them (each share counts every file found under them,
# not only its own), the inputs skipped by any share, and every file once, in path order.
# An input named on the command line that does not exist is reported by every share; it
# appears once.
#
#   examples/merge-reports.sh REPORTS/*.json > report.json
set -eu
[ $# -gt 0 ] || { echo "usage: $0 REPORT.json..." >&2; exit 2; }
exec jq -s '
  def once: unique_by([.input, .input_hex]);
  {interrupted: (map(.interrupted) | any)}
  + (if .[0] | has("named_inputs") then {named_inputs: .[0].named_inputs} else {} end)
  + (if .[0] | has("skipped") then {skipped: ([.[].skipped[]] | once)} else {} end)
  + {files: ([.[].files[]] | once)}' "$@"
