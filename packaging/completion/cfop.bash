# bash completion for cfop(1), installed as /usr/share/bash-completion/completions/cfop so that
# bash-completion loads it the first time cfop is completed.
#
# The options come from `cfop --help` itself, so an option the command gains is completed without
# a change here; what follows an option is known here: the editions after --edition, nothing to
# offer after --date (a day) or after "--" (codes and words), and the invoice files and folders
# after --check. Codes are not file names, so nothing else is completed.

_cfop()
{
    local cur prev words cword split
    _init_completion -s || return

    local i
    for ((i = 1; i < cword; i++)); do
        [[ ${words[i]} == -- ]] && return
    done

    case $prev in
        --edition)
            mapfile -t COMPREPLY < <(compgen -W '2024 window' -- "$cur")
            return
            ;;
        --date | -h | --help | --version)
            return
            ;;
    esac
    $split && return

    if [[ $cur == -* ]]; then
        mapfile -t COMPREPLY < <(compgen -W "$(_parse_help "$1")" -- "$cur")
        return
    fi

    for ((i = 1; i < cword; i++)); do
        if [[ ${words[i]} == --check ]]; then
            _filedir
            return
        fi
    done
} &&
    complete -F _cfop cfop

# ex: filetype=sh
