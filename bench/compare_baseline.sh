#!/usr/bin/env bash
# Whole-process time of batch reports against builds of earlier commits, each
# figure the median of five ratios of runs made alternately, so that both sides
# see the same machine load:
#   - 10M text items to /dev/null against 255a443 (the target: at most 0.80);
#   - JSON, csv, markdown and text with --explain against text in this build
#     (at most 1.10, 1.5, 1.5 and 2);
#   - 10M text items to a new file in the build folder against 585d089 (at most
#     0.35), the file removed before each run, outside its time;
# then 600 seeded reports across every format and setting compared byte for byte
# with 255a443's.
# Usage: bench/compare_baseline.sh BINARY DATAFILE [COUNT]
# The baselines are built once, outside the source tree, under BASELINE_DIR
# (default build-bench/baseline), one folder a commit.
set -euo pipefail
binary=$1
data=$2
count=${3:-10000000}
root=$(cd "$(dirname "$0")/.." && pwd)
dir=${BASELINE_DIR:-$root/build-bench/baseline}

# The baseline program of a commit, built when it is not there yet.
baseline() {
  local commit=$1 at=$dir/$1
  if [ ! -x "$at/build/quorvane" ]; then
    echo "building the baseline $commit in $at" >&2
    rm -rf "$at"
    mkdir -p "$at/src"
    git -C "$root" archive "$commit" | tar -x -C "$at/src"
    cmake -S "$at/src" -B "$at/build" -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
    cmake --build "$at/build" --target quorvane >/dev/null
  fi
  echo "$at/build/quorvane"
}
fast=$(baseline 255a443)
filed=$(baseline 585d089)

# Wall microseconds of one run, its output to $out.
out=/dev/null
source "$root/bench/wall.sh"

# The median of five ratios of the first command's time to the second's, and
# the two times of that pair: "ratio ours theirs".
median_ratio() {
  local split=$1 ratios=() pair ours theirs
  shift
  for pair in 1 2 3 4 5; do
    ours=$(wall "${@:1:$split}")
    theirs=$(wall "${@:$((split + 1))}")
    ratios+=("$(awk "BEGIN{printf \"%.3f %.3f %.3f\", $ours / $theirs, $ours / 1e6, $theirs / 1e6}")")
  done
  printf '%s\n' "${ratios[@]}" | sort -n | sed -n 3p
}

report() {
  local what=$1 target=$2 ratio ours theirs
  read -r ratio ours theirs
  printf '%-58s median ratio %.3f (target %s; %.3f s against %.3f s)\n' "$what" "$ratio" "$target" "$ours" "$theirs"
}

run=(--data "$data" --seed 1 --count "$count")
ours=("$binary" "${run[@]}")
# One pair of commands: ours, then the one it is held against.
compare() {
  local what=$1 target=$2
  shift 2
  median_ratio "${#first[@]}" "${first[@]}" "$@" | report "$what" "$target"
}
first=("${ours[@]}")
compare "text to /dev/null, against 255a443" 0.80 "$fast" "${run[@]}"
for format in json csv markdown; do
  first=("${ours[@]}" --format "$format")
  compare "$format to /dev/null, against text" "$([ "$format" = json ] && echo 1.10 || echo 1.5)" "${ours[@]}"
done
first=("${ours[@]}" --explain)
compare "text with --explain to /dev/null, against text" 2 "${ours[@]}"
scratch=$(mktemp "$dir/report.XXXXXX")
trap 'rm -f "$scratch"' EXIT
out=$scratch
fresh=1
first=("${ours[@]}")
compare "text to a new file, against 585d089" 0.35 "$filed" "${run[@]}"
fresh=0
out=/dev/null

# The same bytes as 255a443 for 150 seeds in every format, the settings varied with the seed.
categories=(potions,rings rods swords,armor misc-magic scrolls misc-weapons,potions)
reports=0 differing=0
for seed in $(seq 1 150); do
  args=(--data "$data" --seed "$seed")
  case $((seed % 5)) in
    0) args+=(--count $((seed * 7))) ;;
    1) args+=(--value $((seed * 1000))) ;;
    2) args+=(--count $((seed % 13)) --no-values) ;;
    3) args+=(--count 200 --modifier $(((seed * 37) % 1000 + 1))) ;;
    4) args+=(--count 50 --only "${categories[$((seed % 6))]}" --explain) ;;
  esac
  [ $((seed % 7)) = 0 ] && args+=(--explain)
  [ $((seed % 11)) = 0 ] && args+=(--modifier 150)
  for format in text json csv markdown; do
    reports=$((reports + 1))
    if ! cmp -s <("$binary" "${args[@]}" --format "$format" 2>&1; echo "status $?") \
      <("$fast" "${args[@]}" --format "$format" 2>&1; echo "status $?"); then
      differing=$((differing + 1))
      echo "differs from 255a443: ${args[*]} --format $format"
    fi
  done
done
echo "$reports seeded reports compared with 255a443: $differing differ"
[ "$differing" = 0 ]
