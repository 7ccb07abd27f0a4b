#!/usr/bin/env bash
# The window's place and size, first focus, a search by Enter (both keys), the fixed border,
# and closing.
source "$(dirname "$0")/lib.sh"
start_app

expect_eq "frame position" "460,173" "$(frame_position)"
expect_eq "client size" "553x434" "$(client_size)"

# "Buscar" has the focus: Enter searches the empty code field at once.
keys Return
expect_eq "Enter at start" "Digite uma CFOP" "$(result_text)"

# A code typed into the code field and confirmed with Enter.
click_on Edit1
type_text 5102
keys Return
expect_eq "search by Enter" "Venda de mercadoria adquirida ou recebida de terceiros" "$(result_text)"

# The numeric keypad's Enter searches as well.
click_on Edit1
keys ctrl+a
type_text 1101
keys KP_Enter
expect_eq "search by the keypad's Enter" "Compra para industrialização" "$(result_text)"

# The border cannot be dragged to another size.
xdotool windowsize "$WID" 800 600
sleep 0.5
expect_eq "size after a resize request" "553x434" "$(client_size)"

# Closing the window ends the program with exit code 0 and asks nothing.
xdotool windowactivate --sync "$WID" key --clearmodifiers alt+F4
wait_exit
expect_eq "exit code after closing" 0 "$EXIT_STATUS"
echo "window: passed"
