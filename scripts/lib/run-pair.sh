#!/usr/bin/env bash
# run-pair.sh SIMULATOR PROGRAM [simulator arguments]: starts the simulated Sportscode, then
# Pelorin on the same buses; quitting Pelorin quits the simulator too.
set -euo pipefail
simulator=$1 program=$2
shift 2
"$simulator" "$@" &
sim_pid=$!
trap 'kill "$sim_pid" 2>/dev/null || true' EXIT
"$program"
