#!/usr/bin/env bash
# Whole-process figures of a batch report: wall time and peak memory.
# Usage: bench/whole_process.sh BINARY DATAFILE
set -euo pipefail
binary=$1
data=$2
measure() {
  local best="" peak=0 out wall kb
  for run in 1 2 3 4 5; do
    out=$( { /usr/bin/time -f "%e %M" "$binary" --data "$data" --seed 1 "$@" > /dev/null; } 2>&1 )
    read -r wall kb <<<"$out"
    if [ -z "$best" ] || awk "BEGIN{exit !($wall < $best)}"; then best=$wall; fi
    if [ "$kb" -gt "$peak" ]; then peak=$kb; fi
  done
  printf 'quorvane --seed 1 %-35s best wall %5.2f s of 5, peak memory %6.1f MB\n' \
    "$*" "$best" "$(awk "BEGIN{print $peak/1024}")"
}
measure --count 1000
measure --count 1000000
# The dice recorded for every item, and the report written with them.
measure --count 1000000 --explain
measure --count 1000000 --explain --format json
