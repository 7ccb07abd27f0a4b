#!/usr/bin/env bash
# cfop's bash completion as bash-completion loads it: the file, under the name cfop in a
# completions folder of XDG_DATA_DIRS, is found by the framework's own loader, and completes the
# options of `cfop --help`, the editions after --edition, nothing where codes or a day are typed,
# and files and folders after --check.
# Usage: completion.sh COMPLETION_FILE CFOP
# Not `set -u`: bash-completion and the machine's older completions it loads are not written for it.
set -o pipefail
completion=$(realpath "$1")
cfop=$(realpath "$2")
framework=/usr/share/bash-completion/bash_completion
[ -r "$framework" ] || { echo "bash-completion is not installed: no $framework" >&2; exit 1; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/share/bash-completion/completions" "$work/files/notas"
cp "$completion" "$work/share/bash-completion/completions/cfop"
touch "$work/files/nota.xml"
# Only this folder is looked in: not the user's own completions, nor the machine's.
export XDG_DATA_DIRS="$work/share" BASH_COMPLETION_USER_DIR="$work/none"
PATH="$(dirname "$cfop"):$PATH"
cd "$work/files" || exit 1

# shellcheck source=/dev/null
. "$framework"
__load_completion cfop
if [ "$(complete -p cfop 2>/dev/null)" != "complete -F _cfop cfop" ]; then
    echo "bash-completion did not load a completion for cfop from $completion" >&2
    exit 1
fi

# The candidates for the last word of LINE, sorted, one line. COMP_WORDS is split as bash splits
# it: at blanks, and around "=".
candidates() {
    local line=$1 word
    COMP_WORDS=()
    for word in $line; do
        if [[ $word == ?*=* ]]; then
            COMP_WORDS+=("${word%%=*}" "=")
            [ -n "${word#*=}" ] && COMP_WORDS+=("${word#*=}")
        else
            COMP_WORDS+=("$word")
        fi
    done
    [[ $line == *" " ]] && COMP_WORDS+=("")
    COMP_CWORD=$((${#COMP_WORDS[@]} - 1))
    COMP_LINE=$line
    COMP_POINT=${#line}
    COMPREPLY=()
    _cfop cfop "${COMP_WORDS[COMP_CWORD]}" "${COMP_WORDS[COMP_CWORD - 1]}"
    printf '%s\n' "${COMPREPLY[@]}" | sort -u | paste -sd ' '
}

failed=0
expect() {
    local line=$1 expected=$2 actual
    actual=$(candidates "$line")
    if [ "$actual" != "$expected" ]; then
        echo "FAIL: '$line' completes to '$actual', expected '$expected'" >&2
        failed=1
    fi
}

expect "cfop --ed" "--edition"
expect "cfop --edition " "2024 window"
expect "cfop --json --edition w" "window"
expect "cfop --edition=" "2024 window"
expect "cfop --edition=2" "2024"
expect "cfop --check " "nota.xml notas"
expect "cfop --check nota.xml n" "nota.xml notas"
# Codes, days and search words are no file names.
expect "cfop 5102 " ""
expect "cfop --search n" ""
expect "cfop --check nota.xml --date " ""
expect "cfop -- -" ""

# Every long option that the help lists is offered (read from the help as man_pages.sh reads it).
options=$("$cfop" --help | grep -oE -- '(^|[ [|,])--[a-z][a-z-]*' | sed 's/^[ [|,]//' | sort -u)
[ -n "$options" ] || { echo "found no options in cfop --help" >&2; exit 1; }
offered=" $(candidates "cfop --") "
for option in $options; do
    if [[ $offered != *" $option "* ]]; then
        echo "FAIL: 'cfop --' does not offer $option (it offers:$offered)" >&2
        failed=1
    fi
done
exit "$failed"
