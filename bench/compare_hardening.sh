#!/usr/bin/env bash
# What the package's hardening costs: the program built as the Debian package builds
# it (dpkg-buildflags: fortified functions, stack protector, -z relro -z now) against
# the same build type without those flags, on `--seed 1 --count COUNT > /dev/null`.
# PAIRS pairs (default 11) run alternately, so that both see the same machine load;
# the median of their time ratios (hardened / plain), for text and for JSON. The two
# trees are built under HARDENING_DIR (default build-bench/hardening).
# Usage: bench/compare_hardening.sh DATAFILE [COUNT] (CMAKE_ARGS in the environment: generator ...)
set -euo pipefail
data=$1
count=${2:-10000000}
pairs=${PAIRS:-11}
root=$(cd "$(dirname "$0")/.." && pwd)
dir=${HARDENING_DIR:-$root/build-bench/hardening}
read -r -a args <<<"${CMAKE_ARGS:--G Ninja}"

"$root/tests/install/build_package.sh" "$root" "$dir/package" "${args[@]}" >/dev/null
cmake -S "$root" -B "$dir/plain" "${args[@]}" >/dev/null
cmake --build "$dir/plain" --target quorvane >/dev/null
hardened=$dir/package/quorvane plain=$dir/plain/quorvane

wall() {
  local start end
  start=$(date +%s%N)
  "$@" >/dev/null
  end=$(date +%s%N)
  echo $(((end - start) / 1000))
}

for format in text json; do
  ratios=()
  for pair in $(seq "$pairs"); do
    ours=$(wall "$hardened" --data "$data" --seed 1 --count "$count" --format "$format")
    theirs=$(wall "$plain" --data "$data" --seed 1 --count "$count" --format "$format")
    ratios+=("$(awk "BEGIN{printf \"%.3f %.3f %.3f\", $ours / $theirs, $ours / 1e6, $theirs / 1e6}")")
  done
  read -r ratio ours theirs <<<"$(printf '%s\n' "${ratios[@]}" | sort -n | sed -n "$(((pairs + 1) / 2))p")"
  printf '%-4s --seed 1 --count %s: hardened package build / plain build, median ratio %.3f (%.3f s against %.3f s)\n' \
    "$format" "$count" "$ratio" "$ours" "$theirs"
done
