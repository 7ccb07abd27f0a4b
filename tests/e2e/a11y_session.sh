# The accessibility session of the end-to-end tests read over AT-SPI: a private D-Bus session bus
# and the AT-SPI bus next to the test X display, a work folder, and a cleanup on exit that stops
# the program, both buses and removes the folder. Sourced after lib.sh; sets `python`, `here`
# (the tests' folder) and `work`, and turns Qt's accessibility on for the program started next.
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
a11y_bus_launched() {
    dbus-send --session --print-reply --dest=org.freedesktop.DBus /org/freedesktop/DBus \
        org.freedesktop.DBus.NameHasOwner string:org.a11y.Bus 2>/dev/null | grep -q 'boolean true'
}
for _ in $(seq 100); do
    a11y_bus_launched && break
    sleep 0.1
done
a11y_bus_launched || fail "the AT-SPI bus did not start"
export QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1
