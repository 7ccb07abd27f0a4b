#!/usr/bin/env bash
# What a screen reader meets: the real program with accessibility on, read over AT-SPI by a
# real client (tests/e2e/accessible_tree.py). Starts its own D-Bus session bus and the AT-SPI
# bus next to the test X display, and stops both afterwards. The controls are there by name and
# role; after 5102 and Enter, typed as real keys, the result field's accessible text is the
# description; the tree's items carry their captions.
source "$(dirname "$0")/lib.sh"
here=$(cd "$(dirname "$0")" && pwd)
python=/usr/bin/python3
"$python" -c 'import pyatspi' 2>/dev/null || fail "python3-pyatspi is not installed (scripts/deps)"
launcher=/usr/libexec/at-spi-bus-launcher
[ -x "$launcher" ] || fail "at-spi2-core is not installed (scripts/deps)"

work=$(mktemp -d)
bus_pid=""
launcher_pid=""
cleanup() {
    stop_app
    # The launcher stops the accessibility bus it started, and the registry leaves with it.
    for pid in $launcher_pid $bus_pid; do
        kill "$pid" 2>/dev/null || true
        wait "$pid" 2>/dev/null || true
    done
    rm -rf "$work"
}
trap cleanup EXIT

# A private session bus: nothing of the machine's own session is touched or needed.
dbus-daemon --session --nofork --nopidfile --print-address=3 3>"$work/address" 2>"$work/bus.log" &
bus_pid=$!
for _ in $(seq 100); do
    [ -s "$work/address" ] && break
    sleep 0.1
done
[ -s "$work/address" ] || fail "the D-Bus session bus did not start"
DBUS_SESSION_BUS_ADDRESS=$(head -n 1 "$work/address")
export DBUS_SESSION_BUS_ADDRESS
unset AT_SPI_BUS_ADDRESS

"$launcher" --launch-immediately --a11y=1 &
launcher_pid=$!
# Asked without being activated: the bus would otherwise start a launcher of its own.
launched() {
    dbus-send --session --print-reply --dest=org.freedesktop.DBus /org/freedesktop/DBus \
        org.freedesktop.DBus.NameHasOwner string:org.a11y.Bus 2>/dev/null | grep -q 'boolean true'
}
for _ in $(seq 100); do
    launched && break
    sleep 0.1
done
launched || fail "the AT-SPI bus did not start"

export QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1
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
