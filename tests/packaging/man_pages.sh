#!/usr/bin/env bash
# The manual pages as the build made them: man renders each without a warning, and cfop(1)
# describes every option that "cfop --help" lists.
# Usage: man_pages.sh CFOP CFOP_PAGE [OTHER_PAGE...]   (pages as built: NAME.1.gz)
set -euo pipefail
cfop=$1
shift
export LC_ALL=C.UTF-8 MANWIDTH=80

failed=0
for page in "$@"; do
    warnings=$(man --warnings -l "$page" 2>&1 >/dev/null)
    if [ -n "$warnings" ]; then
        echo "man warns about $page:" >&2
        echo "$warnings" >&2
        failed=1
    fi
done

# Every option of the help, long (--json) and short (-h), with the marks of the rendered page.
rendered=$(man -l "$1" 2>/dev/null | sed 's/.\x08//g')
options=$("$cfop" --help | grep -oE -- '(^|[ [|,])--?[a-z][a-z-]*' | sed 's/^[ [|,]//' | sort -u)
[ -n "$options" ] || { echo "found no options in cfop --help" >&2; exit 1; }
for option in $options; do
    if ! grep -qE -- "(^|[ ,])$option( |,|$)" <<<"$rendered"; then
        echo "$1 does not describe $option" >&2
        failed=1
    fi
done
exit "$failed"
