#!/usr/bin/env bash
# Leak check of the real program: a search, a failed search whose report is answered with OK,
# "Limpar" and closing the window, then no definitely lost memory at exit. Runs the program under
# valgrind memcheck; a build with AddressSanitizer cannot run under valgrind, so there the
# sanitizer's own leak check at exit does the same work (scripts/test-sanitizers sets its
# options). Only leaks provably inside Qt or the system libraries are suppressed (leaks.supp,
# lsan.supp, each entry with its reason).
source "$(dirname "$0")/lib.sh"
here=$(cd "$(dirname "$0")" && pwd)
logs=$(mktemp -d)
trap 'stop_app; rm -rf "$logs"' EXIT

if ldd "$LUMETRA_EXE" | grep -q libasan; then
    checker=leak-sanitizer
    lsan="suppressions=$here/lsan.supp:print_suppressions=0"
    export LSAN_OPTIONS="$lsan${LSAN_OPTIONS:+:$LSAN_OPTIONS}"
    # Last, so that they win over the caller's: the leak check on, the report in a file.
    export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=1:log_path=$logs/asan"
    "$LUMETRA_EXE" &
else
    checker=valgrind
    command -v valgrind >/dev/null || fail "valgrind is not installed"
    # A child forked by a library (D-Bus autolaunch) would write its own report: silenced, it is
    # not our program.
    valgrind --tool=memcheck --child-silent-after-fork=yes --leak-check=full \
        --show-leak-kinds=definite --errors-for-leak-kinds=definite --num-callers=40 \
        --suppressions="$here/leaks.supp" --log-file="$logs/valgrind.log" "$LUMETRA_EXE" &
fi
APP_PID=$!

# Under valgrind everything runs some twenty times slower: longer waits than lib.sh's.
wait_long() {
    local what=$1 id
    for _ in $(seq 600); do
        id=$(xdotool search --onlyvisible --name "^${what}\$" 2>/dev/null | head -n 1 || true)
        [ -n "$id" ] && { echo "$id"; return 0; }
        kill -0 "$APP_PID" 2>/dev/null || return 1
        sleep 0.1
    done
    return 1
}
settle() { sleep "${1:-1}"; }

# The program may lag far behind the events sent to it: read the result field until it shows
# what is expected, for up to a minute.
expect_result() {
    local what=$1 expected=$2 actual
    for _ in $(seq 30); do
        actual=$(result_text)
        [ "$actual" = "$expected" ] && return 0
        sleep 1
    done
    fail "$what: expected '$expected', got '$actual'"
}

WID=$(wait_long "$TITLE") || fail "the main window did not appear"
xdotool windowactivate --sync "$WID" >/dev/null 2>&1 || true
settle 2

# A search.
click_on Edit1
type_text 5102
keys Return
expect_result "search" "Venda de mercadoria adquirida ou recebida de terceiros"

# A failed search: the report comes up and is answered with OK.
click_on Edit1
keys ctrl+a
type_text 12a
click_on Button1
report=$(wait_long "Lumetra CFOP") || fail "the report box did not appear"
xdotool windowactivate --sync "$report" >/dev/null 2>&1 || true
settle
keys Return
for _ in $(seq 300); do
    xdotool search --onlyvisible --name "^Lumetra CFOP\$" >/dev/null 2>&1 || break
    sleep 0.1
done
settle
expect_result "result after the report" "Venda de mercadoria adquirida ou recebida de terceiros"

# "Limpar" empties both fields; an empty result field cannot be copied, so a search by Enter in
# the emptied code field shows that it is empty.
click_on Button2
click_on Edit1
keys Return
expect_result "search after Limpar" "Digite uma CFOP"

# Closing the window ends the program; the leak check runs at its exit.
xdotool windowactivate --sync "$WID" key --clearmodifiers alt+F4
status=""
for _ in $(seq 1200); do
    if ! kill -0 "$APP_PID" 2>/dev/null; then
        status=0
        wait "$APP_PID" || status=$?
        APP_PID=""
        break
    fi
    sleep 0.1
done
[ -n "$status" ] || fail "the program did not end after closing its window"

if [ "$checker" = valgrind ]; then
    log=$logs/valgrind.log
    grep -E 'definitely lost|indirectly lost|ERROR SUMMARY' "$log" |
        sed 's/^==[0-9]*== */valgrind: /'
    lost=$(sed -n 's/.*definitely lost: \([0-9,]*\) bytes.*/\1/p' "$log" | tr -d ,)
    grep -q 'ERROR SUMMARY' "$log" || { cat "$log"; fail "valgrind wrote no summary"; }
    if [ "${lost:-0}" != 0 ]; then
        cat "$log"
        fail "definitely lost: $lost bytes"
    fi
else
    # The sanitizer writes a report file only when it has something to report.
    if [ -n "$(ls "$logs")" ]; then
        cat "$logs"/*
        fail "the sanitizer reported leaks or errors"
    fi
fi
expect_eq "exit code after closing" 0 "$status"
echo "leaks: passed ($checker)"
