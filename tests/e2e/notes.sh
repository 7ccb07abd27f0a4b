#!/usr/bin/env bash
# lumetra-notas under Xvfb, read over AT-SPI: started with a folder of synthetic notes on its
# command line, its rows and counts equal what cfop --check --json says of the same folder; then
# Cancelar, pressed during a large check, is answered within 100 ms.
# Needs LUMETRA_NOTES_EXE, LUMETRA_CFOP_EXE and LUMETRA_WRITE_NOTES (bench/nfe/write_notes).
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/a11y_session.sh"


start_notes() {
    "$LUMETRA_NOTES_EXE" "$@" &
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
    if "error" in r:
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
unreadable=$(grep -oE '[0-9]+ files? could not be read' <<<"$summary" | grep -oE '^[0-9]+' || echo 0)
expect_eq "counts read over AT-SPI" \
    "Notas verificadas: $checked; rejeitadas: $rejected; canceladas: 0; arquivos não lidos: $unreadable" \
    "$counts"

# --- Cancelar during a large check ---
big="$work/big"
"$LUMETRA_WRITE_NOTES" "$big" 30000 20
start_notes "$big"
answer=$(a11y cancel-answer)
echo "Cancelar answered in ${answer} ms"
[ "$answer" -le 100 ] || fail "Cancelar answered in ${answer} ms, more than 100"
echo "notes: passed"
