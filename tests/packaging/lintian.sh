#!/usr/bin/env bash
# Runs lintian, Debian's own package checker, on the packages that the debian_packages test built:
# any error or warning fails. Overrides live in packaging/lintian/, each with its reason.
# Usage: lintian.sh LINTIAN PACKAGE_FOLDER
set -euo pipefail
lintian=$1 folder=$2

shopt -s nullglob
debs=("$folder"/lumetra-cfop_*.deb "$folder"/lumetra-cfop-dev_*.deb)
if [ "${#debs[@]}" -ne 2 ]; then
    echo "expected the two packages in $folder, found: ${debs[*]:-none}" >&2
    exit 1
fi

# lintian warns on standard error when run as root (CI does); that line is no finding.
status=0
report=$("$lintian" --fail-on error,warning --no-tag-display-limit "${debs[@]}" 2>&1) || status=$?
findings=$(grep -v '^running with root privileges is not recommended!$' <<<"$report" || true)
echo "$findings"
if [ "$status" -ne 0 ] || grep -q '^[EW]: ' <<<"$findings"; then
    echo "lintian found errors or warnings (exit status $status)" >&2
    exit 1
fi
echo "lintian: no errors or warnings in ${debs[*]##*/}"
