#!/usr/bin/env bash
# Whole-process figures of a batch report, text and JSON, with and without --explain:
# best wall time of five runs (to the millisecond) and the peak memory (GNU time's
# maximum resident set); the peak memory of every format at 1,000 and 100,000,000
# items against its target, and of the other modes.
# Usage: bench/whole_process.sh BINARY DATAFILE
set -euo pipefail
binary=$1
data=$2
# One line of figures for a run with the options given after the seed.
measure() {
  local best="" peak=0 run start end wall kb
  for run in 1 2 3 4 5; do
    start=$(date +%s%N)
    kb=$( { /usr/bin/time -f "%M" "$binary" --data "$data" --seed 1 "$@" > /dev/null; } 2>&1 )
    end=$(date +%s%N)
    wall=$(((end - start) / 1000000))
    if [ -z "$best" ] || [ "$wall" -lt "$best" ]; then best=$wall; fi
    if [ "$kb" -gt "$peak" ]; then peak=$kb; fi
  done
  printf 'quorvane --seed 1 %-44s best wall %6.3f s of 5, peak memory %4.1f MB\n' \
    "$*" "$(awk "BEGIN{print $best/1000}")" "$(awk "BEGIN{print $peak/1024}")"
}
for format in text json; do
  for count in 1000 1000000 10000000; do
    measure --count "$count" --format "$format"
  done
done
# The dice recorded for every item, and the report written with them.
for format in text json; do
  measure --count 1000000 --format "$format" --explain
done

# Peak memory against its target (under 4 MiB, 4096 KiB of GNU time's %M) in every
# format, for a small report and for a long one (100,000,000 items take seconds to a
# minute, one run each); then the other modes, for information.
target_kib=4096
peak_kib() { { /usr/bin/time -f "%M" "$binary" --data "$data" --seed 1 "$@" > /dev/null; } 2>&1 | tail -n 1; }
for format in text json csv markdown; do
  for count in 1000 100000000; do
    kb=$(peak_kib --count "$count" --format "$format")
    printf 'quorvane --seed 1 %-44s peak memory %5d KiB, target under %d KiB: %s\n' \
      "--count $count --format $format" "$kb" "$target_kib" "$( [ "$kb" -lt "$target_kib" ] && echo met || echo MISSED)"
  done
done
for run in "--count 1000 --explain" "--count 1000000 --explain" --check --odds --help; do
  printf 'quorvane --seed 1 %-44s peak memory %5d KiB\n' "$run" "$(peak_kib $run)"
done

# Memory of loading the data file, whatever its size: the shipped file, the same
# with 200 MB after table 21 (never read), and an endless file (refused at 16 MiB).
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
cp "$data" "$scratch/padded.dat"
head -c 200000000 /dev/zero | tr '\0' 'x' >>"$scratch/padded.dat"
for file in "$data" "$scratch/padded.dat" /dev/zero; do
  /usr/bin/time -o "$scratch/time" -f "%e %M" "$binary" --data "$file" --check >/dev/null 2>&1 || true
  read -r wall kb < <(tail -n 1 "$scratch/time")
  printf 'quorvane --check on %-12s wall %5.2f s, peak memory %6.1f MB\n' \
    "$(basename "$file")" "$wall" "$(awk "BEGIN{print $kb/1024}")"
done
