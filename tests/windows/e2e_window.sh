#!/usr/bin/env bash
# lumetra-cfop.exe under wine on the private X session: the caption, the client area of the
# fixed border, a search by Enter, the failure report answered with OK, the separators read
# from Windows' regional settings (Brazilian and English), and closing with exit code 0. wine
# draws through X11, so the Linux end-to-end helpers drive it unchanged. Run by
# scripts/test-windows, which provides the wine prefix, LUMETRA_WINDOWS_EXE (the path of
# lumetra-cfop.exe) and LUMETRA_WINDOW_CAPTION.
#
# Not checked here: the separators read again on WM_SETTINGCHANGE. wine 8 delivers the message,
# but a running program's GetLocaleInfoA keeps answering the value it read first.
set -euo pipefail
: "${LUMETRA_WINDOWS_EXE:?LUMETRA_WINDOWS_EXE must name lumetra-cfop.exe}"
: "${WINEPREFIX:?WINEPREFIX must name a private wine prefix}"

# The helpers start "$LUMETRA_EXE" with no arguments; this launcher runs the Windows program in
# wine, with the locale wine derives the Windows regional settings from. Qt for Windows has
# only its windows platform plugin here, so the helpers' choice of platform is dropped.
launcher=$(mktemp)
trap 'rm -f "$launcher"' EXIT
cat >"$launcher" <<'EOF'
#!/bin/sh
unset QT_QPA_PLATFORM WINEQT_QPA_PLATFORM
LC_ALL=$LUMETRA_WINE_LOCALE exec wine "$LUMETRA_WINDOWS_EXE" </dev/null
EOF
chmod +x "$launcher"
export LUMETRA_EXE=$launcher

source "$(dirname "$0")/../e2e/lib.sh"
trap 'stop_app; rm -f "$launcher"' EXIT

search() {
    click_on Edit1
    keys ctrl+a
    type_text "$1"
    keys Return
}

# A text the separators make unreadable: the report opens, OK closes it and the program goes on
# with the result it showed before.
expect_report() {
    local before
    before=$(result_text)
    search "$1"
    wait_window "Lumetra CFOP" >/dev/null || fail "'$1' opened no report"
    keys Return
    wait_no_window "Lumetra CFOP" || fail "OK did not close the report for '$1'"
    kill -0 "$APP_PID" 2>/dev/null || fail "the program ended after OK"
    expect_eq "result after the report for '$1'" "$before" "$(result_text)"
}

# Brazilian regional settings: "," is the decimal separator, "." the thousands separator.
export LUMETRA_WINE_LOCALE=pt_BR.UTF-8
start_app
expect_eq "caption" "$TITLE" "$(xdotool getwindowname "$WID")"
expect_eq "client size" "553x434" "$(client_size)"
search 1,5
expect_eq "1,5 with Brazilian settings" "CFOP Invalida!" "$(result_text)"
expect_report 1.5
xdotool windowactivate --sync "$WID" key --clearmodifiers alt+F4
wait_exit
expect_eq "exit code after closing" 0 "$EXIT_STATUS"

# English settings: the reverse.
export LUMETRA_WINE_LOCALE=en_US.UTF-8
start_app
expect_eq "client size" "553x434" "$(client_size)"

search 5102
expect_eq "search by Enter" "Venda de mercadoria adquirida ou recebida de terceiros" "$(result_text)"
search 1.5
expect_eq "1.5 with English settings" "CFOP Invalida!" "$(result_text)"
search 5102
expect_report 1,5

# The border cannot be dragged to another size.
xdotool windowsize "$WID" 800 600
sleep 0.5
expect_eq "client size after a resize request" "553x434" "$(client_size)"

xdotool windowactivate --sync "$WID" key --clearmodifiers alt+F4
wait_exit
expect_eq "exit code after closing" 0 "$EXIT_STATUS"
echo "windows window: passed"
