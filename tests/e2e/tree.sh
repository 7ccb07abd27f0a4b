#!/usr/bin/env bash
# The catalogue tree on the real program: reached by Tab from the start, walked with the arrow
# keys, each selected caption read back with Ctrl+C. Confirms the order of the catalogue and
# the hundred heading 7900 flagged open from the start.
source "$(dirname "$0")/lib.sh"
start_app

selected() {
    clear_clipboard
    keys ctrl+c
    clipboard
}

# From "Buscar", Tab visits the code field, "Limpar" and then the tree.
keys Tab Tab Tab
keys Down
expect_eq "first row" "ENTRADA" "$(selected)"

# The main keyboard's + and - are typed characters, which open and close nothing; the
# numeric keypad's open and close.
keys plus Down
expect_eq "row after ENTRADA, + typed" "SAÍDA" "$(selected)"
keys Up KP_Add Down
expect_eq "first thousand, ENTRADA opened by the keypad's +" "1000" "$(selected)"
keys Up minus Down
expect_eq "first thousand, - typed" "1000" "$(selected)"
keys Up KP_Subtract Down
expect_eq "row after ENTRADA, closed by the keypad's -" "SAÍDA" "$(selected)"
keys Up

keys Right Down
expect_eq "first thousand" "1000" "$(selected)"
keys Right Down
expect_eq "first hundred" "1100" "$(selected)"
keys Right Down
expect_eq "first code" "1101 - Compra para industrialização." "$(selected)"
keys Down
expect_eq "second code" "1102 - Compra para comercialização." "$(selected)"

# End goes to the last visible row: the closed root "SAÍDA".
keys End
expect_eq "last visible row" "SAÍDA" "$(selected)"
keys Right End
expect_eq "last thousand" "7000" "$(selected)"
# Opening 7000 shows 7900 already open: End reaches the last code of the catalogue.
keys Right End
expect_eq "last code" "7949 - Outra saída de mercadoria ou prestação de serviço não especificado." "$(selected)"
keys Up
expect_eq "code before it" "7930 - Lançamento efetuado a título de devolução de bem cuja entrada tenha ocorrido sob amparo de regime especial aduaneiro de admissão temporária." "$(selected)"
keys Up
expect_eq "its heading" "7900" "$(selected)"
keys Up
expect_eq "the closed hundred before it" "7600" "$(selected)"

# Nothing done in the tree touches the fields.
expect_eq "result field" "" "$(result_text)"
echo "tree: passed"
