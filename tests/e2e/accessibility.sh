#!/usr/bin/env bash
# What a screen reader meets: the real program with accessibility on, read over AT-SPI by a
# real client (tests/e2e/accessible_tree.py). Starts its own D-Bus session bus and the AT-SPI
# bus next to the test X display, and stops both afterwards. The controls are there by name and
# role; after 5102 and Enter, typed as real keys, the result field's accessible text is the
# description; the tree's items carry their captions.
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/a11y_session.sh"

start_app
export LUMETRA_PID=$APP_PID
read_tree() { "$python" "$here/accessible_tree.py" "$@"; }

controls=$(read_tree controls)
for expected in \
    $'push button\tBuscar' \
    $'push button\tLimpar' \
    $'text\tCFOP' \
    $'text\tDescrição da CFOP' \
    $'tree\tArvore Dos CFOP\'s' \
    $'panel\tArvore Dos CFOP\'s' \
    $'status bar\tBarra de status'; do
    grep -qxF "$expected" <<<"$controls" ||
        fail "no control '${expected//$'\t'/ named }'; the program shows:"$'\n'"$controls"
done

click_on Edit1
type_text 5102
keys Return
expect_eq "result field's accessible text" \
    "Venda de mercadoria adquirida ou recebida de terceiros" "$(read_tree result)"

expect_eq "tree items at start" $'ENTRADA\nSAÍDA' "$(read_tree items 2)"

# Opened from the keyboard down to the first codes, the tree's items carry their captions.
keys Tab Tab Down Right Down Right Down Right
expect_eq "tree items, opened" \
    $'ENTRADA\n1000\n1100\n1101 - Compra para industrialização.\n1102 - Compra para comercialização.' \
    "$(read_tree items 5)"
echo "accessibility: passed"
