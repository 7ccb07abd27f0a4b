# Shared helpers for the end-to-end tests: start the real program on the private X display
# that xsession made, find its window, drive it with real key and mouse events, and read
# texts back through the clipboard. Sourced by each test script.
set -euo pipefail

if [ -z "${LUMETRA_E2E_DISPLAY:-}" ]; then
    echo "skipped: no private X display (run through tests/e2e/xsession, as scripts/test does)"
    exit 77
fi
: "${LUMETRA_EXE:?LUMETRA_EXE must name the lumetra-cfop executable}"
export DISPLAY="$LUMETRA_E2E_DISPLAY"
export QT_QPA_PLATFORM=xcb
export LANG=C.UTF-8 LC_ALL=C.UTF-8

readonly TITLE="${LUMETRA_WINDOW_CAPTION:?LUMETRA_WINDOW_CAPTION must give the window caption}"

# Where the controls lie, in the window's client coordinates, read from the window's layout
# file (the one place that defines them) rather than copied from it: "left top width height"
# per control name.
declare -A GEOMETRY=()
while read -r name left top width height; do
    GEOMETRY[$name]="$left $top $width $height"
done < <(/usr/bin/python3 - "$(dirname "${BASH_SOURCE[0]}")/../../src/app/unit1.ui" <<'LAYOUT'
import sys
import xml.etree.ElementTree as layout

window = layout.parse(sys.argv[1]).getroot().find("widget")
for control in window.findall("widget"):
    rect = control.find("property[@name='geometry']/rect")
    print(control.get("name"), *(rect.find(side).text for side in ("x", "y", "width", "height")))
LAYOUT
)
[ -n "${GEOMETRY[Edit1]:-}" ] || { echo "FAIL: no control places read from unit1.ui" >&2; exit 1; }

# A point inside a control: its centre, or the given offset from its top-left corner.
POINT_X=0
POINT_Y=0
point_in() {
    local left top width height
    read -r left top width height <<<"${GEOMETRY[$1]:?unknown control $1}"
    if [ $# -ge 3 ]; then
        POINT_X=$((left + $2)) POINT_Y=$((top + $3))
    else
        POINT_X=$((left + width / 2)) POINT_Y=$((top + height / 2))
    fi
}
APP_PID=""
WID=""

fail() {
    echo "FAIL: $*" >&2
    exit 1
}

stop_app() {
    if [ -n "$APP_PID" ] && kill -0 "$APP_PID" 2>/dev/null; then
        kill "$APP_PID" 2>/dev/null || true
        wait "$APP_PID" 2>/dev/null || true
    fi
}
trap stop_app EXIT

# Waits up to thirty seconds (a loaded machine starts the program slowly) for a visible window
# with exactly this name; prints its id.
wait_window() {
    local name=$1 id
    for _ in $(seq 300); do
        id=$(xdotool search --onlyvisible --name "^${name}\$" 2>/dev/null | head -n 1 || true)
        if [ -n "$id" ]; then
            echo "$id"
            return 0
        fi
        sleep 0.1
    done
    return 1
}

wait_no_window() {
    local name=$1
    for _ in $(seq 100); do
        xdotool search --onlyvisible --name "^${name}\$" >/dev/null 2>&1 || return 0
        sleep 0.1
    done
    return 1
}

start_app() {
    "$LUMETRA_EXE" &
    APP_PID=$!
    WID=$(wait_window "$TITLE") || fail "the main window did not appear"
    xdotool windowactivate --sync "$WID" >/dev/null 2>&1 || true
    sleep 0.3
}

# Waits for the program to end and sets EXIT_STATUS to its exit code. Must run in the test's
# own shell (not in a command substitution), which alone can wait for the program.
EXIT_STATUS=""
wait_exit() {
    for _ in $(seq 100); do
        if ! kill -0 "$APP_PID" 2>/dev/null; then
            EXIT_STATUS=0
            wait "$APP_PID" || EXIT_STATUS=$?
            APP_PID=""
            return 0
        fi
        sleep 0.1
    done
    fail "the program did not end"
}

# The outer top-left corner of the window's frame, as "x,y".
frame_position() {
    local x y extents="" left top
    # The window manager sets the frame extents shortly after mapping the window.
    for _ in $(seq 50); do
        extents=$(xprop -id "$WID" _NET_FRAME_EXTENTS | sed -n 's/.*= *//p' | tr -d ' ')
        [ -n "$extents" ] && break
        sleep 0.1
    done
    [ -n "$extents" ] || fail "the window manager set no frame extents"
    IFS=, read -r left _ top _ <<<"$extents"
    x=$(xwininfo -id "$WID" | awk '/Absolute upper-left X:/{print $4}')
    y=$(xwininfo -id "$WID" | awk '/Absolute upper-left Y:/{print $4}')
    echo "$((x - left)),$((y - top))"
}

client_size() {
    xwininfo -id "$WID" | awk '/Width:/{w=$2} /Height:/{h=$2} END{print w "x" h}'
}

# Clicks at a point given in the window's client coordinates.
click_at() {
    xdotool mousemove --window "$WID" "$1" "$2" click 1
    sleep 0.2
}

# Clicks a control by name, at its centre or at an offset from its top-left corner.
click_on() {
    point_in "$@"
    click_at "$POINT_X" "$POINT_Y"
}

keys() {
    xdotool key --clearmodifiers --delay 60 "$@"
    sleep 0.2
}

type_text() {
    xdotool type --clearmodifiers --delay 60 "$1"
    sleep 0.2
}

# Empties the clipboard. xclip stays behind as the owner of the selection, so it must not
# hold on to the caller's output (a command substitution would wait for it).
clear_clipboard() {
    printf '' | xclip -selection clipboard >/dev/null 2>&1
}

clipboard() {
    xclip -o -selection clipboard 2>/dev/null || true
}

# Reads the result field through the clipboard: a click focuses it, Ctrl+A and Ctrl+C copy.
result_text() {
    clear_clipboard
    click_on Edit2
    keys ctrl+a ctrl+c
    clipboard
}

expect_eq() {
    local what=$1 expected=$2 actual=$3
    [ "$expected" = "$actual" ] || fail "$what: expected '$expected', got '$actual'"
}
