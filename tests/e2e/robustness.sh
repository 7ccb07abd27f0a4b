#!/usr/bin/env bash
# Robustness of the real program: a bounded run of random but legitimate input (typing and
# pasting long and invalid texts, Enter, Tab, clicks in the fields, the buttons and the tree,
# keys in the tree), every report answered with OK, and afterwards the window still responding
# with correct searches and a clean exit. The input follows from a seed printed first; replay a
# failure with LUMETRA_ROBUSTNESS_SEED=<seed>, and set LUMETRA_ROBUSTNESS_STEPS to run longer.
source "$(dirname "$0")/lib.sh"

seed=${LUMETRA_ROBUSTNESS_SEED:-20240611}
steps=${LUMETRA_ROBUSTNESS_STEPS:-100}
echo "robustness: seed $seed, $steps steps"
RANDOM=$seed

# A sanitizer build runs a few times slower: wait longer for a report that may come.
report_wait_us=400000
if ldd "$LUMETRA_EXE" | grep -q libasan; then
    report_wait_us=1500000
fi

start_app
step=0

die() { fail "step $step of seed $seed: $*"; }

# Random numbers come from the shell's seeded generator, never inside $(...), where a subshell
# would repeat the parent's sequence: each helper leaves its result in a global.
pick() { R=$((RANDOM % $1)); }
pick_from() {
    local -n list=$1
    pick "${#list[@]}"
    PICKED=${list[$R]}
}

# Texts that reach the code field: codes, headings, numbers in both regional forms, everything
# the conversion must refuse, markup and format directives, accents and other scripts.
texts=(5102 1101 7949 2403 6949 1100 7900 0000 9999 1 12 -0 +110 -110 1e3 11e2 1E+3 .1e4
    1,5 1.5 0,0 0.0 , . - + e 12a abc 1-2 1e 1e+ 0x1F '$1F' INF NAN 1,,1 1..1 ' 1 ' '  '
    '%s' '%n%n' '%1' '<b>x' '&amp;' '"' "'" 'ção' 'Á1' 'ü' '½' '€' '١٢٣' '一二' '😀')
random_ascii() {
    local length=$1 alphabet='0123456789.,+-eE abcXYZ!@#$%^&*()_=[]{};:<>?/|~' out=""
    for ((k = 0; k < length; k++)); do
        pick "${#alphabet}"
        out+=${alphabet:$R:1}
    done
    ASCII=$out
}

# Any text, a leading "-" included, typed from standard input.
type_any() {
    printf '%s' "$1" | xdotool type --clearmodifiers --delay 20 --file -
}

report_visible() {
    xdotool search --onlyvisible --name '^Lumetra CFOP$' 2>/dev/null | head -n 1 || true
}

# The report takes the focus when it comes up (some 60 ms after the key that caused it), so the
# active window's name tells cheaply whether one is up.
report_active() {
    [ "$(xdotool getactivewindow getwindowname 2>/dev/null || true)" = "Lumetra CFOP" ]
}

alive() {
    kill -0 "$APP_PID" 2>/dev/null || die "the program ended"
}

# Answers the active report with OK (Return on its default button) and waits until it is gone.
answer_report() {
    tap Return
    for _ in $(seq 100); do
        [ -z "$(report_visible)" ] && break
        sleep 0.1
    done
    [ -z "$(report_visible)" ] && alive || die "the report stayed up after OK"
    xdotool windowactivate --sync "$WID" >/dev/null 2>&1 || true
    REPORTS=$((REPORTS + 1))
}

# After an action that may search, a report may follow a little later: watch for it for a
# while. Before every action, make sure again that none came up late.
settle_after() {
    local may_search=$1 deadline=${EPOCHREALTIME/./}
    [ "$may_search" = yes ] && deadline=$((deadline + report_wait_us))
    while :; do
        if report_active; then
            answer_report
            return
        fi
        [ "${EPOCHREALTIME/./}" -lt "$deadline" ] || break
    done
    alive
}

# Input without lib.sh's generous pauses; the checks at the end use lib.sh's helpers.
tap() {
    xdotool key --clearmodifiers --delay 30 "$@"
    sleep 0.05
}
click() {
    xdotool mousemove --window "$WID" "$1" "$2" click 1
    sleep 0.05
}
# A click on a control by name (lib.sh's point_in), or at a random point inside it, three
# pixels clear of its edges.
click_in() {
    point_in "$@"
    click "$POINT_X" "$POINT_Y"
}
random_point_in() {
    local left top width height
    read -r left top width height <<<"${GEOMETRY[$1]:?unknown control $1}"
    pick $((width - 6)); POINT_X=$((left + 3 + R))
    pick $((height - 6)); POINT_Y=$((top + 3 + R))
}

paste_text() {
    printf '%s' "$1" | xclip -selection clipboard >/dev/null 2>&1
    tap ctrl+v
}

random_action() {
    local may_search=no
    settle_after no
    pick 20
    case $R in
    0 | 1) # a click somewhere in the code field, then a text typed at the cursor or over all
        random_point_in Edit1
        click "$POINT_X" "$POINT_Y"
        pick 2
        [ "$R" = 0 ] && tap ctrl+a
        pick_from texts
        type_any "$PICKED"
        ;;
    2) # a long random text typed (the field keeps four characters)
        pick 12; random_ascii $((R + 1))
        type_any "$ASCII"
        ;;
    3) # a long or invalid text pasted into the code field
        click_in Edit1
        pick 3
        case $R in
        0) random_ascii 300 ;;
        1) pick_from texts; ASCII=""; for _ in {1..200}; do ASCII+=$PICKED; done ;;
        2) pick_from texts; ASCII=$'\t'"$PICKED"$'\n'"$PICKED"$'\r\x01' ;;
        esac
        tap ctrl+a
        paste_text "$ASCII"
        ;;
    4 | 5) # Enter wherever the focus is
        tap Return
        may_search=yes
        ;;
    6) tap Tab ;;
    7) tap shift+Tab ;;
    8) # "Buscar"
        random_point_in Button1
        click "$POINT_X" "$POINT_Y"
        may_search=yes
        ;;
    9) # "Limpar"
        click_in Button2
        ;;
    10) # the read-only result field: select, copy, try to type
        random_point_in Edit2
        click "$POINT_X" "$POINT_Y"
        tap ctrl+a ctrl+c
        type_any "x9"
        ;;
    11 | 12) # a click, double click or right click in the tree
        random_point_in TreeView1
        xdotool mousemove --window "$WID" "$POINT_X" "$POINT_Y"
        pick 4
        case $R in
        0 | 1) xdotool click 1 ;;
        2) xdotool click --repeat 2 --delay 80 1 ;;
        3) xdotool click 3 ;;
        esac
        sleep 0.05
        ;;
    13 | 14) # keys in the tree (or wherever the focus is)
        local tree_keys=(Up Down Left Right Home End Prior Next space plus minus asterisk a z
            shift+Down shift+Up ctrl+a ctrl+c BackSpace Delete)
        for _ in 1 2 3; do
            pick_from tree_keys
            xdotool key --clearmodifiers "$PICKED"
        done
        sleep 0.05
        may_search=yes # space on a focused "Buscar" clicks it
        ;;
    15) # editing keys in the code field
        click_in Edit1
        local edit_keys=(BackSpace Delete Home End Left Right ctrl+z ctrl+shift+z ctrl+x
            ctrl+c ctrl+v shift+Home shift+End ctrl+a)
        for _ in 1 2; do
            pick_from edit_keys
            xdotool key --clearmodifiers "$PICKED"
        done
        sleep 0.05
        ;;
    16) # a middle click pastes the X selection into the code field
        click_in Edit1
        xdotool click 2
        sleep 0.05
        ;;
    17) # a click on the notice, a frame's caption or empty inside, the status bar, or the
        # window's own background (its corner, and right of the code field's frame)
        local spots=("Label1" "GroupBox4 60 4" "GroupBox2 490 65" "StatusBar1" "window 5 5"
            "window 300 30")
        pick_from spots
        if [[ $PICKED == window* ]]; then
            click ${PICKED#window }
        else
            click_in $PICKED
        fi
        ;;
    18) # a code typed and confirmed with Enter
        click_in Edit1
        tap ctrl+a
        pick_from texts
        type_any "$PICKED"
        tap Return
        may_search=yes
        ;;
    19) # a search with the button after a paste
        click_in Edit1
        tap ctrl+a
        pick_from texts
        paste_text "$PICKED"
        click_in Button1
        may_search=yes
        ;;
    esac
    settle_after "$may_search"
}

# A search typed into the emptied code field, confirmed with Enter, and its result read back.
check_search() {
    local code=$1 expected=$2
    [ -z "$(report_visible)" ] || die "a report is up before a check"
    click_on Edit1
    keys ctrl+a BackSpace
    [ -n "$code" ] && type_text "$code"
    keys Return
    expect_eq "step $step of seed $seed: search for '$code'" "$expected" "$(result_text)"
}

check_window() {
    alive
    xdotool windowactivate --sync "$WID" >/dev/null 2>&1 || die "the main window is gone"
    sleep 0.2
    check_search 5102 "Venda de mercadoria adquirida ou recebida de terceiros"
    check_search 1100 "CFOP Invalida!"
    check_search "" "Digite uma CFOP"
}

REPORTS=0
for ((step = 1; step <= steps; step++)); do
    random_action
    if ((step % 50 == 0 && step < steps)); then
        check_window
    fi
done

# Afterwards: still responding, searches still right, a failure still reported and survived,
# and a clean exit.
check_window
check_search 7949 "Outra saída de mercadoria ou prestação de serviço não especificado"
click_on Edit1
keys ctrl+a
type_text 12a
keys Return
for _ in $(seq 50); do
    report_active && break
    sleep 0.1
done
report_active || die "no report for 12a"
answer_report
expect_eq "result after the final report" \
    "Outra saída de mercadoria ou prestação de serviço não especificado" "$(result_text)"
xdotool windowactivate --sync "$WID" key --clearmodifiers alt+F4
wait_exit
expect_eq "exit code after closing" 0 "$EXIT_STATUS"
echo "robustness: passed, seed $seed, $steps steps, $REPORTS reports answered"
