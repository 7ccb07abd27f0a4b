#!/usr/bin/env bash
# What the window manager is handed as the window's icon (_NET_WM_ICON), read back from the X
# server: the small and large icon sizes and nothing else, not the window's picture whole.
source "$(dirname "$0")/../e2e/lib.sh"
start_app

# xprop reads a property only up to its length limit; raised so that a large icon shows too.
sizes=$(xprop -len 4000000 -id "$WID" _NET_WM_ICON | sed -n 's/.*Icon (\([0-9]*\) x \([0-9]*\)):.*/\1x\2/p' |
    tr '\n' ' ')
expect_eq "icon sizes handed to the window manager" "16x16 32x32 " "$sizes"
