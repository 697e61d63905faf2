#!/bin/sh
# Checks our ZIP, XLSX and CSV files with real peer tools, and reads theirs.
# Usage: peer_checks.sh <io_samples> <peer_checks.py>. Exits 77 (skipped) when a tool is missing;
# scripts/setup.sh installs them all.
set -u
SAMPLES=$1
HELPER=$2
PY=/usr/bin/python3 # the Debian Python, which sees the Debian openpyxl and xlsxwriter

missing=""
for tool in unzip zip xmllint xlsx2csv; do
    command -v "$tool" >/dev/null 2>&1 || missing="$missing $tool"
done
if [ ! -x "$PY" ]; then
    missing="$missing python3"
elif ! "$PY" -c 'import openpyxl, xlsxwriter' >/dev/null 2>&1; then
    missing="$missing python3-openpyxl/python3-xlsxwriter"
fi
if [ -n "$missing" ]; then
    echo "SKIP: missing$missing"
    exit 77
fi

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
step() {
    name=$1
    shift
    if out=$("$@" 2>&1); then
        echo "ok   $name"
    else
        echo "FAIL $name"
        echo "$out" | sed 's/^/     /'
        failures=$((failures + 1))
    fi
}

cd "$work" || exit 1
"$SAMPLES" write "$work" || { echo "FAIL io_samples write"; exit 1; }

# Our files, read by the peers.
step "unzip -t sample.xlsx" unzip -t sample.xlsx
step "unzip -t sample.zip" unzip -t sample.zip
step "python zipfile -t sample.xlsx" "$PY" -m zipfile -t sample.xlsx
step "python zipfile -t sample.zip" "$PY" -m zipfile -t sample.zip
step "python zipfile reads sample.zip" "$PY" "$HELPER" check-zip sample.zip expected.json
for part in '\[Content_Types\].xml' _rels/.rels xl/workbook.xml xl/_rels/workbook.xml.rels xl/styles.xml \
            xl/worksheets/sheet1.xml xl/worksheets/sheet2.xml xl/worksheets/sheet3.xml; do
    step "xmllint --noout $part" sh -c "unzip -p sample.xlsx '$part' | xmllint --noout -"
done
step "openpyxl: names, bold header, frozen pane, cells" "$PY" "$HELPER" check-openpyxl sample.xlsx expected.json
step "xlsx2csv: every sheet" "$PY" "$HELPER" check-xlsx2csv sample.xlsx expected.json
step "python csv reads sample.csv" "$PY" "$HELPER" check-csv sample.csv expected.json

# The peers' files, read by us.
"$PY" "$HELPER" write-peers "$work" || { echo "FAIL writing the peers' files"; exit 1; }
for file in peer-openpyxl.xlsx peer-xlsxwriter.xlsx; do
    step "we read $file" sh -c "'$SAMPLES' read-xlsx $file > $file.json && '$PY' '$HELPER' compare $file.json peer-expected.json sheet"
done
step "we read python csv output" sh -c "'$SAMPLES' read-csv peer.csv > peer.csv.json && '$PY' '$HELPER' compare peer.csv.json peer-expected.json csv"

# The peers' dated workbooks (1900 and 1904 day counts) and legacy-encoded texts, as the import reads them.
"$PY" "$HELPER" write-import-peers "$work" || { echo "FAIL writing the import files"; exit 1; }
for file in import-openpyxl-1900.xlsx import-openpyxl-1904.xlsx import-xlsxwriter-1900.xlsx import-xlsxwriter-1904.xlsx \
            import-cp1252.csv import-utf16.txt; do
    step "we import $file" sh -c "'$SAMPLES' read-import $file > $file.json && '$PY' '$HELPER' compare-import $file.json"
done

# Our workbook repacked by zip: stored, deflated, and streamed with data descriptors.
mkdir parts && (cd parts && unzip -q ../sample.xlsx) || exit 1
names='[Content_Types].xml _rels/.rels xl/workbook.xml xl/_rels/workbook.xml.rels xl/styles.xml xl/worksheets/sheet1.xml xl/worksheets/sheet2.xml xl/worksheets/sheet3.xml'
(cd parts && zip -q -X -0 ../zip-stored.xlsx $names && zip -q -X -9 ../zip-deflated.xlsx $names \
    && zip -q -X -9 - $names | cat > ../zip-streamed.xlsx) || exit 1
for file in zip-stored.xlsx zip-deflated.xlsx zip-streamed.xlsx; do
    step "we read $file" sh -c "'$SAMPLES' read-xlsx $file > $file.json && '$PY' '$HELPER' compare-first-sheet $file.json expected.json"
done

if [ "$failures" -ne 0 ]; then
    echo "$failures peer check(s) failed"
    exit 1
fi
echo "all peer checks passed"
