# SPDX-License-Identifier: MIT
# bash completion of temporia, temporia-print and temporia-notes: their options, their commands
# and the files each takes.

_temporia_files() {
  # $1: a glob of the names to offer; directories always, to go down into
  local IFS=$'\n'
  COMPREPLY+=($(compgen -d -- "$cur") $(compgen -f -X "!$1" -- "$cur"))
}

_temporia_notes() {
  # -v may come before the command as well as after it
  local at=1
  while [[ $at -lt $COMP_CWORD && (${COMP_WORDS[at]} == -v || ${COMP_WORDS[at]} == --verbose) ]]; do
    ((at++))
  done
  local command=${COMP_WORDS[at]}
  if [[ $COMP_CWORD -eq $at ]]; then
    local words='list agenda search ics import sync'
    [[ $at -eq 1 ]] && words+=' --help --version -v'
    COMPREPLY=($(compgen -W "$words" -- "$cur"))
    return
  fi
  case $prev in
    --from | --to | --days) return ;;
  esac
  local options=
  case $command in
    list | search) options='--json --from --to -v' ;;
    agenda) options='--days --json -v' ;;
    import) options='--from --to -v' ;;
    *) options='-v' ;;
  esac
  if [[ $cur == -* ]]; then
    COMPREPLY=($(compgen -W "$options" -- "$cur"))
  elif [[ $command == sync && $COMP_CWORD -eq $((at + 1)) ]]; then
    COMPREPLY=($(compgen -d -- "$cur"))
  elif [[ $command == import ]]; then
    _temporia_files '*.@(ics|ICS|TPR|tpr)'
  else
    _temporia_files '*.@(TPR|tpr)'
  fi
}

_temporia_print() {
  case $prev in
    --paper) COMPREPLY=($(compgen -W 'a4 letter' -- "$cur")) ;;
    --max-pages) ;;
    -o) _temporia_files '*.pdf' ;;
    --cups)
      # the queues the print server knows, or straight on to the stream
      COMPREPLY=($(compgen -W "$(lpstat -e 2>/dev/null)" -- "$cur"))
      _temporia_files '*.@(PRN|prn)'
      ;;
    *)
      if [[ $cur == -* ]]; then
        COMPREPLY=($(compgen -W '-o --png --blank-pages --paper --max-pages --cups --help --version' -- "$cur"))
      else
        _temporia_files '*.@(PRN|prn)'
      fi
      ;;
  esac
}

_temporia() {
  local cur=${COMP_WORDS[COMP_CWORD]} prev=${COMP_WORDS[COMP_CWORD - 1]}
  COMPREPLY=()
  case ${1##*/} in
    temporia-notes) _temporia_notes ;;
    temporia-print) _temporia_print ;;
    *) [[ $COMP_CWORD -eq 1 ]] && COMPREPLY=($(compgen -W '--help --version' -- "$cur")) ;;
  esac
}

shopt -s extglob
complete -F _temporia temporia temporia-print temporia-notes
