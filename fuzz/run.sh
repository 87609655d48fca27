#!/bin/sh
# Runs each fuzz target for SECONDS, all at once, each from its seeds in
# fuzz/corpus/TARGET (and the shipped data file for the data-file reader).
# Findings land in BUILD/findings/TARGET/; the logs in BUILD/logs/. Exits 1 when
# any target found something (a crash, a sanitizer report, a leak or a hang).
# Usage: fuzz/run.sh BUILD SECONDS TARGET...
set -u
build=$1
seconds=$2
shift 2
here=$(dirname "$0")
mkdir -p "$build/logs"
for target in "$@"; do
  corpus=$build/corpus/$target
  mkdir -p "$corpus" "$build/findings/$target"
  cp "$here/corpus/$target"/* "$corpus/"
  max_len=4096
  if [ "$target" = load_tables_fuzz ]; then
    cp "$here/../data/quorvane.dat" "$corpus/"
    max_len=40000
  fi
  "$build/$target" -max_total_time="$seconds" -max_len="$max_len" -timeout=10 -print_final_stats=1 \
    -artifact_prefix="$build/findings/$target/" "$corpus" >"$build/logs/$target.log" 2>&1 &
  echo "$!" >"$build/logs/$target.pid"
done
failed=0
for target in "$@"; do
  if wait "$(cat "$build/logs/$target.pid")"; then
    result=ok
  else
    result=FINDING
    failed=1
  fi
  # The last status line: inputs run, edges (cov) and features (ft) reached.
  done_line=$(grep -E '^#[0-9]+' "$build/logs/$target.log" | tail -n 1)
  echo "$target: $result; $done_line; findings: $(ls "$build/findings/$target" | wc -l)"
done
[ "$failed" -eq 0 ] || echo "see $build/logs/ and $build/findings/" >&2
exit "$failed"
