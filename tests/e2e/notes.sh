#!/usr/bin/env bash
# lumetra-notas under Xvfb, read over AT-SPI: started with a folder of synthetic notes on its
# command line (one of them cancelled by an event in a later file, one copied into a later file),
# its rows and counts equal what cfop --check --json says of the same folder; then
# Cancelar, pressed during a large check, is answered within 100 ms.
# Needs LUMETRA_NOTES_EXE, LUMETRA_CFOP_EXE and LUMETRA_WRITE_NOTES (bench/nfe/write_notes).
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/a11y_session.sh"


# NOTES_ON_CPU, when set, pins the program to that processor (taskset execs it: the same pid).
start_notes() {
    if [ -n "${NOTES_ON_CPU:-}" ]; then
        taskset -c "$NOTES_ON_CPU" "$LUMETRA_NOTES_EXE" "$@" &
    else
        "$LUMETRA_NOTES_EXE" "$@" &
    fi
    APP_PID=$!
    export LUMETRA_PID=$APP_PID
    WID=$(wait_window "Lumetra CFOP - Notas") || fail "the notes window did not appear"
    xdotool windowactivate --sync "$WID" >/dev/null 2>&1 || true
}
a11y() { "$python" "$here/notes_a11y.py" "$@"; }

# --- a month: every row and count as cfop gives them ---
month="$work/month"
"$LUMETRA_WRITE_NOTES" "$month" 400 4
printf 'not a note' >"$month/broken.xml"
# Notes 100 and 200 are rejected: the first is cancelled by an event that comes after it, the
# second comes again in a later file. Their rows must leave once the month is resolved.
key100=35260911111111000191550010000000010010000100
cat >"$month/event-00100.xml" <<XML
<?xml version="1.0" encoding="UTF-8"?>
<procEventoNFe xmlns="http://www.portalfiscal.inf.br/nfe" versao="1.00"><evento versao="1.00"><infEvento Id="ID110111${key100}01"><cOrgao>35</cOrgao><tpAmb>2</tpAmb><CNPJ>11111111000191</CNPJ><chNFe>${key100}</chNFe><dhEvento>2026-09-11T10:00:00-03:00</dhEvento><tpEvento>110111</tpEvento><nSeqEvento>1</nSeqEvento><verEvento>1.00</verEvento><detEvento versao="1.00"><descEvento>Cancelamento</descEvento><xJust>TESTE EM AMBIENTE DE HOMOLOGACAO</xJust></detEvento></infEvento></evento><retEvento versao="1.00"><infEvento><tpAmb>2</tpAmb><cOrgao>35</cOrgao><cStat>135</cStat><xMotivo>RESPOSTA DE TESTE</xMotivo><chNFe>${key100}</chNFe><tpEvento>110111</tpEvento><nSeqEvento>1</nSeqEvento></infEvento></retEvento></procEventoNFe>
XML
cp "$month/00200.xml" "$month/later-copy.xml"
start_notes "$month"
a11y wait-done
a11y rows >"$work/rows"
counts=$(a11y counts)
stop_app
APP_PID=""
set +e
"$LUMETRA_CFOP_EXE" --check --json "$month" >"$work/cfop.json" 2>"$work/cfop.err"
set -e
expected_rows=$("$python" - "$work/cfop.json" <<'PY'
import json, sys
for r in json.load(open(sys.argv[1])):
    if "rule" not in r:
        continue
    none = lambda v: "" if v is None else str(v)
    application = "Obrigatória" if r["application"] == "mandatory" else "Facultativa"
    print("\t".join([r["file"], r["key"], none(r["item"]), none(r["cfop"]), r["rule"],
                     str(r["cstat"]), application, r["message"]]))
PY
)
expect_eq "rows read over AT-SPI" "$expected_rows" "$(cat "$work/rows")"
summary=$(tail -n 1 "$work/cfop.err")
checked=$(sed -E 's/^cfop: ([0-9]+) notes? checked.*/\1/' <<<"$summary")
rejected=$(sed -E 's/.* ([0-9]+) rejected.*/\1/' <<<"$summary")
count_of() { grep -oE "[0-9]+ $1" <<<"$summary" | grep -oE '^[0-9]+' || echo 0; }
unreadable=$(count_of 'files? could not be read')
cancelled=$(count_of cancelled)
denied=$(count_of denied)
copies=$(count_of 'cop(y|ies)')
[ "$cancelled" = 1 ] && [ "$copies" = 1 ] || fail "cfop did not see the event and the copy: $summary"
expect_eq "counts read over AT-SPI" \
    "Notas verificadas: $checked; rejeitadas: $rejected; canceladas: $cancelled; denegadas: $denied; cópias: $copies; arquivos não lidos: $unreadable" \
    "$counts"

# --- Cancelar during a large check ---
# On one processor, so that the check still runs when the reader of the accessible tree has
# started, however many processors the machine has (on fifteen it reads these notes in a tenth of
# a second).
big="$work/big"
"$LUMETRA_WRITE_NOTES" "$big" 60000 20
NOTES_ON_CPU=$(taskset -pc $$ 2>/dev/null | sed 's/.*: *//; s/[,-].*//') start_notes "$big"
answer=$(a11y cancel-answer)
echo "Cancelar answered in ${answer} ms"
[ "$answer" -le 100 ] || fail "Cancelar answered in ${answer} ms, more than 100"
echo "notes: passed"
