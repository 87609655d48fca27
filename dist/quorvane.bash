# bash completion for quorvane: options, category names after --only and
# --exclude, formats after --format, files after --data and --printer; after
# "serve" as the first word, the server's own options.
# Plain bash (compgen), so it works with or without the bash-completion package.

_quorvane() {
  local cur=${COMP_WORDS[COMP_CWORD]} prev=""
  ((COMP_CWORD > 0)) && prev=${COMP_WORDS[COMP_CWORD - 1]}
  # "--name=value" arrives as three words when "=" breaks words, as by default.
  if [[ $cur == "=" ]]; then
    cur=""
  elif [[ $prev == "=" ]] && ((COMP_CWORD > 1)); then
    prev=${COMP_WORDS[COMP_CWORD - 2]}
  elif [[ $cur == --*=* ]]; then
    prev=${cur%%=*}
    cur=${cur#*=}
  fi

  local options="--data --printer --seed --count --value --budget --tolerance --split --group --modifier
    --no-values --only --exclude --format --explain --check --odds --help -h --version --"
  ((COMP_CWORD == 1)) && options="serve $options"
  [[ ${COMP_WORDS[1]-} == serve ]] && ((COMP_CWORD > 1)) && options="--port --bind --data --max-items --help -h --"
  local categories="potions scrolls rings rods misc-magic armor swords misc-weapons"
  local formats="text json csv markdown"

  local i
  for ((i = 1; i < COMP_CWORD; i++)); do
    [[ ${COMP_WORDS[i]} == "--" ]] && return 0  # no operands after the options
  done

  case $prev in
    --data | --printer)
      compopt -o filenames 2>/dev/null
      mapfile -t COMPREPLY < <(compgen -f -- "$cur")
      return 0
      ;;
    --only | --exclude)
      # A comma-separated list: complete the name after the last comma.
      local done=""
      [[ $cur == *,* ]] && done=${cur%,*},
      mapfile -t COMPREPLY < <(compgen -P "$done" -W "$categories" -- "${cur##*,}")
      compopt -o nospace 2>/dev/null
      return 0
      ;;
    --format)
      mapfile -t COMPREPLY < <(compgen -W "$formats" -- "$cur")
      return 0
      ;;
    --seed | --count | --value | --budget | --tolerance | --split | --modifier | --port | --max-items | --bind)
      return 0  # a number
      ;;
  esac
  mapfile -t COMPREPLY < <(compgen -W "$options" -- "$cur")
}

complete -F _quorvane quorvane
