#!/usr/bin/env bash
# The error report on the real program: OK returns to a usable window, Escape ends it with 0.
source "$(dirname "$0")/lib.sh"
start_app

click_on Edit1
type_text 5102
keys Return
click_on Edit1
keys ctrl+a
type_text 12a4
click_on Button1

report=$(wait_window "Lumetra CFOP") || fail "the report box did not appear"
keys Return
wait_no_window "Lumetra CFOP" || fail "OK did not close the report"
kill -0 "$APP_PID" || fail "the program ended after OK"
expect_eq "result after OK" "Venda de mercadoria adquirida ou recebida de terceiros" "$(result_text)"

# Still fully usable: a new search works.
click_on Edit1
keys ctrl+a
type_text 1100
keys Return
expect_eq "search after OK" "CFOP Invalida!" "$(result_text)"

# Escape counts as Cancel: the program ends at once with exit code 0.
click_on Edit1
keys ctrl+a
type_text abc
keys Return
report=$(wait_window "Lumetra CFOP") || fail "the second report box did not appear"
xdotool windowactivate --sync "$report" >/dev/null 2>&1 || true
keys Escape
wait_exit
expect_eq "exit code after Escape" 0 "$EXIT_STATUS"
echo "report: passed"
