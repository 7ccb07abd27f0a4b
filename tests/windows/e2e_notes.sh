#!/usr/bin/env bash
# lumetra-notas.exe under wine on the private X session: started with a folder of synthetic notes
# on its command line, in its measuring mode (LUMETRA_NOTAS_MEASURE=quit), it checks the folder,
# reports its longest event-loop stall and ends by itself with exit code 0. Run by
# scripts/test-windows, which provides the wine prefix, LUMETRA_NOTAS_EXE (the path of
# lumetra-notas.exe) and LUMETRA_NOTES_FOLDER (the notes).
set -euo pipefail
: "${LUMETRA_NOTAS_EXE:?LUMETRA_NOTAS_EXE must name lumetra-notas.exe}"
: "${LUMETRA_NOTES_FOLDER:?LUMETRA_NOTES_FOLDER must name a folder of notes}"
: "${WINEPREFIX:?WINEPREFIX must name a private wine prefix}"

log=$(mktemp)
trap 'rm -f "$log"' EXIT
status=0
unset QT_QPA_PLATFORM WINEQT_QPA_PLATFORM
export DISPLAY=${LUMETRA_E2E_DISPLAY:?run under tests/e2e/xsession}
LUMETRA_NOTAS_MEASURE=quit timeout 120 wine "$LUMETRA_NOTAS_EXE" "$LUMETRA_NOTES_FOLDER" \
    </dev/null 2>"$log" || status=$?
if [ "$status" -ne 0 ]; then
    echo "FAIL: lumetra-notas.exe ended with exit code $status" >&2
    cat "$log" >&2
    exit 1
fi
if ! grep -Eq '^longest-stall-ms=[0-9.]+ last-row-ms=[0-9.]+' "$log"; then
    echo "FAIL: lumetra-notas.exe did not report the end of its check" >&2
    cat "$log" >&2
    exit 1
fi
echo "lumetra-notas.exe checked $(find "$LUMETRA_NOTES_FOLDER" -name '*.xml' | wc -l) files" \
    "under wine and ended with exit code 0: $(grep -E '^longest-stall' "$log")"
