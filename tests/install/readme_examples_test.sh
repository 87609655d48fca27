#!/bin/bash
# Every "$ quorvane ..." example of the README, run as printed by bash against the
# installed program (staged under a folder of the test's own, on the PATH first),
# from an empty folder; its output (standard output and error) must be the lines
# the README shows under it, up to the next example or the end of the block. A
# line "..." there (indented or not) stands for any lines the README leaves out. The files that the
# examples name (tests/install/readme/) are in that folder, which the output
# names as /home/referee, as the README does.
# usage: readme_examples_test.sh TREE README FILES
set -uo pipefail
tree=$1 readme=$2 files=$3
work=$(mktemp -d "${TMPDIR:-/tmp}/quorvane-readme.XXXXXX")
trap 'rm -rf "$work"' EXIT
DESTDIR=$work/stage cmake --install "$tree" >/dev/null || { echo "install failed"; exit 1; }
mkdir -p "$work/examples" "$work/home"

# Splits the README into examples/N.cmd and examples/N.out: indented blocks (four
# blanks) and fenced blocks alike; trailing empty lines of a block are no output.
awk -v dir="$work/examples" '
  function finish() {
    if (n == 0 || !open) return
    while (count > 0 && lines[count] == "") count--
    out = dir "/" n ".out"
    printf "" > out
    for (i = 1; i <= count; i++) print lines[i] > out
    close(out)
    open = 0
  }
  /^```/ { finish(); fenced = !fenced; next }
  {
    line = $0
    if (!fenced) {
      if (line ~ /^    / || line == "") line = substr(line, 5)
      else { finish(); next }
    }
    if (line ~ /^\$ quorvane( |$)/) {
      finish()
      n++
      print substr(line, 3) > (dir "/" n ".cmd")
      close(dir "/" n ".cmd")
      open = 1
      count = 0
    } else if (open) {
      lines[++count] = line
    }
  }
  END { finish() }
' "$readme"

examples=$(find "$work/examples" -name '*.cmd' | wc -l)
[ "$examples" -gt 0 ] || { echo "no \$ quorvane example in $readme"; exit 1; }
export PATH="$work/stage/usr/games:$PATH" HOME="$work/home" XDG_DATA_DIRS="$work/stage/usr/share"
unset XDG_DATA_HOME
[ "$(command -v quorvane)" = "$work/stage/usr/games/quorvane" ] || { echo "the staged quorvane is not first on the PATH"; exit 1; }

failures=0
for ((n = 1; n <= examples; n++)); do
  command=$(cat "$work/examples/$n.cmd")
  # -L: mytables.dat is a link to the data-check fixture; the example gets a file.
  rm -rf "$work/cwd" && mkdir "$work/cwd" && cp -L "$files"/* "$work/cwd/"
  # $(...) drops trailing line ends, which the README cannot show either.
  actual=$(cd "$work/cwd" && bash -c "$command" 2>&1)
  actual=${actual//"$work/cwd"//home/referee}
  # A CR LF line end (the csv report's) is a line end on the terminal and in the README.
  actual=${actual//$'\r\n'/$'\n'}
  actual=${actual%$'\r'}
  expected=$(cat "$work/examples/$n.out")
  if python3 -c '
import re, sys
expected, actual = sys.argv[1].split("\n"), sys.argv[2]
pattern = "\n".join("(?:.*\n)*?.*" if line.strip() == "..." else re.escape(line) for line in expected)
sys.exit(0 if re.fullmatch(pattern, actual) else 1)' "$expected" "$actual"; then
    echo "ok: \$ $command"
  else
    echo "FAIL: \$ $command"
    diff <(printf '%s\n' "$expected") <(printf '%s\n' "$actual") | sed 's/^/    /'
    failures=$((failures + 1))
  fi
done
echo "README examples as printed: $((examples - failures)) of $examples"
((failures == 0))
