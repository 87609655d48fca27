#!/bin/bash
# The manual page renders without a warning and agrees with --help: every option,
# every --format value and every category that --help names is in the page and is
# offered by the bash completion; the page's version is the program's.
# usage: manual_test.sh PROGRAM MANPAGE COMPLETION
set -uo pipefail
program=$1 manpage=$2 completion=$(realpath "$3")
source "$(dirname "${BASH_SOURCE[0]}")/checks.sh"

warnings=$(groff -man -ww -z "$manpage" 2>&1) || fail "groff failed"
[ -z "$warnings" ] || fail "groff warns: $warnings"
page=$(groff -man -Tascii -P-c -P-b -P-u -P-o "$manpage" 2>/dev/null)

# At 80 columns (man's line of 78 and groff's own 80), with groff's hyphenation as it
# comes and as man.local may set it: no option, category or file name is split across lines.
for length in 78 80; do
  for hyphenation in "" -rHY=6; do
    split=$(groff -man -Tascii -rLL=${length}n $hyphenation -P-c -P-b -P-u -P-o "$manpage" 2>/dev/null | awk '
      prev != "" { split($0, next_words, " "); joined = prev next_words[1]; sub(/[.,;:)]+$/, "", joined)
                   if (joined ~ /^[-~$\/]|[.\/]|quorvane|misc|values/) print prev "-|" next_words[1] }
      { prev = ""; if ($0 ~ /[[:alnum:]]-$/) { n = split($0, words, " "); prev = substr(words[n], 1, length(words[n]) - 1) } }')
    [ -z "$split" ] || fail "at $length columns ($hyphenation) the manual page splits: $split"
  done
done

help=$("$program" --help) || fail "--help failed"
option_words() { grep -oE -- '(^|[^[:alnum:]-])--?[[:alpha:]][[:alnum:]-]*' | sed -E 's/^[^-]+//' | sort -u; }
# The run's options, then those of "quorvane serve" in their own paragraph.
options=$(sed '/^quorvane serve:/,$d; /quorvane serve \[/d' <<<"$help" | option_words)
serve_options=$(sed -n '/^quorvane serve:/,/^$/p' <<<"$help" | option_words)
[ "$(wc -l <<<"$options")" -ge 10 ] || fail "found only these options in --help: $options"
[ "$(wc -l <<<"$serve_options")" -ge 3 ] || fail "found only these serve options in --help: $serve_options"
# "--format a|b" or "FORMAT is one of a, b or c." (the sentence may run over lines).
formats=$({
  grep -oE -- '--format[ =][a-z]+(\|[a-z]+)+' <<<"$help" | sed -E 's/^--format.//' | tr '|' '\n'
  tr '\n' ' ' <<<"$help" | grep -oE 'FORMAT is one of [^.]*' | sed -E 's/^FORMAT is one of //; s/,? or /,/g' | tr ',' '\n'
} | tr -d ' ' | grep . | sort -u)
[ -n "$formats" ] || fail "no --format values in --help"
categories=$(grep -oE -- '[a-z][a-z-]* \([1-8]\)' <<<"$help" | sed 's/ .*//' | sort -u)
[ "$(wc -l <<<"$categories")" = 8 ] || fail "--help names these categories: $categories"
ends_options=$(grep -qE -- '(^|[[:space:]])--([[:space:]]|$)' <<<"$help" && echo yes)

in_page() { grep -qE -- "(^|[^[:alnum:]-])$1([^[:alnum:]-]|$)" <<<"$page"; }
for option in $options $serve_options; do in_page "$option" || fail "the manual page lacks $option"; done
in_page serve || fail "the manual page lacks quorvane serve"
for format in $formats; do in_page "$format" || fail "the manual page lacks the format $format"; done
for category in $categories; do in_page "$category" || fail "the manual page lacks the category $category"; done
[ -z "$ends_options" ] || in_page '--' || fail "the manual page does not say that -- ends the options"

version=$("$program" --version | head -1 | awk '{ print $NF }')
grep -q "^\.TH QUORVANE 6 .*\"quorvane $version\"" "$manpage" || fail "the manual page is not of version $version"

# What the completion offers after the words given; the last word is being typed.
complete_words() {
  bash -c 'source "$1"; shift; COMP_WORDS=("$@"); COMP_CWORD=$(($# - 1)); _quorvane; printf "%s\n" "${COMPREPLY[@]}"' \
    complete "$completion" "$@" 2>&1
}
offered=$(complete_words quorvane "")
for option in $options; do grep -qxF -- "$option" <<<"$offered" || fail "the completion does not offer $option"; done
[ -z "$ends_options" ] || grep -qxF -- "--" <<<"$offered" || fail "the completion does not offer --"
grep -qxF serve <<<"$offered" || fail "the completion does not offer serve"
offered=$(complete_words quorvane serve "")
for option in $serve_options; do
  grep -qxF -- "$option" <<<"$offered" || fail "the completion does not offer $option after serve"
done
offered=$(complete_words quorvane --format "")
for format in $formats; do grep -qxF "$format" <<<"$offered" || fail "the completion does not offer --format $format"; done
for option in --only --exclude; do
  offered=$(complete_words quorvane $option "")
  for category in $categories; do grep -qxF "$category" <<<"$offered" || fail "no $category after $option"; done
done
[ "$(complete_words quorvane --only potions,ri)" = "potions,rings" ] || fail "--only potions,ri: $(complete_words quorvane --only potions,ri)"
[ "$(complete_words quorvane --exclude = sw)" = "swords" ] || fail "--exclude=sw: $(complete_words quorvane --exclude = sw)"
work=$(mktemp -d "${TMPDIR:-/tmp}/quorvane-completion.XXXXXX")
trap 'rm -rf "$work"' EXIT
touch "$work/tables.dat"
for option in --data --printer; do
  [ "$(cd "$work" && complete_words quorvane $option ta)" = tables.dat ] || fail "no file after $option"
done
[ "$(cd "$work" && complete_words quorvane serve --data ta)" = tables.dat ] || fail "no file after serve --data"
[ -z "$(complete_words quorvane --seed "")" ] || fail "the completion offers something for --seed's number"

end_checks "manual page and completion agree with --help ($(wc -l <<<"$options") options)"
