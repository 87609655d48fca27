# shellcheck shell=bash
# Sourced by the install tests: fail records a failed check and goes on, so that one
# run shows every failure; end_checks then gives the count or the line of success.
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
# usage: end_checks SUCCESS_LINE (exits: 0 when every check passed, else 1)
end_checks() {
  if ((failures)); then echo "$failures failed"; exit 1; fi
  echo "$1"
  exit 0
}
