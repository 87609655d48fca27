#!/usr/bin/env bash
# Whole-process time of a batch report against the build of an earlier commit:
# five pairs run alternately, so that both see the same machine load, and the
# median of the five time ratios (ours / baseline), for text and for JSON.
# Usage: bench/compare_baseline.sh BINARY DATAFILE [COUNT]
# The baseline is built once, outside the source tree, under BASELINE_DIR
# (default build-bench/baseline); BASELINE_COMMIT picks another commit.
set -euo pipefail
binary=$1
data=$2
count=${3:-10000000}
commit=${BASELINE_COMMIT:-585d089}
root=$(cd "$(dirname "$0")/.." && pwd)
dir=${BASELINE_DIR:-$root/build-bench/baseline}
baseline=$dir/build/quorvane

if [ ! -x "$baseline" ] || [ "$(cat "$dir/commit" 2>/dev/null)" != "$commit" ]; then
  echo "building the baseline $commit in $dir" >&2
  rm -rf "$dir"
  mkdir -p "$dir/src"
  git -C "$root" archive "$commit" | tar -x -C "$dir/src"
  cmake -S "$dir/src" -B "$dir/build" -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
  cmake --build "$dir/build" --target quorvane >/dev/null
  echo "$commit" >"$dir/commit"
fi

# Wall seconds of one run, its output thrown away.
wall() {
  local start end
  start=$(date +%s%N)
  "$@" >/dev/null
  end=$(date +%s%N)
  echo $(((end - start) / 1000))
}

for format in text json; do
  ratios=()
  for pair in 1 2 3 4 5; do
    ours=$(wall "$binary" --data "$data" --seed 1 --count "$count" --format "$format")
    theirs=$(wall "$baseline" --data "$data" --seed 1 --count "$count" --format "$format")
    ratios+=("$(awk "BEGIN{printf \"%.3f %.3f %.3f\", $ours / $theirs, $ours / 1e6, $theirs / 1e6}")")
  done
  median=$(printf '%s\n' "${ratios[@]}" | sort -n | sed -n 3p)
  read -r ratio ours theirs <<<"$median"
  printf '%-4s --seed 1 --count %s: median ratio %.3f of %s (%.3f s against %.3f s)\n' \
    "$format" "$count" "$ratio" "$commit" "$ours" "$theirs"
done
