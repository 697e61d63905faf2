"""Helpers of peer_checks.sh: real tools read what io_samples wrote, and write what it reads.

Run with the Debian Python (/usr/bin/python3), whose openpyxl and xlsxwriter are Debian packages.
Every subcommand prints what differs and exits non-zero on the first mismatch.
"""
import csv
import io
import json
import subprocess
import sys
import warnings
import zipfile


def fail(message):
    print("MISMATCH: " + message)
    sys.exit(1)


def same(what, actual, expected):
    if actual != expected:
        fail("%s\n  actual:   %r\n  expected: %r" % (what, actual, expected))


def load(path):
    with open(path, encoding="utf-8") as f:
        return json.load(f)


def check_zip(archive, expected_path):
    expected = load(expected_path)["zip"]
    with zipfile.ZipFile(archive) as z:
        same("zip names", sorted(z.namelist()), sorted(expected))
        for info in z.infolist():
            same("flag bit 11 of " + info.filename, info.flag_bits & 0x800, 0x800)
            same("method of " + info.filename, info.compress_type, zipfile.ZIP_STORED)
            same("date of " + info.filename, info.date_time, (1980, 1, 1, 0, 0, 0))
            same("data of " + info.filename, z.read(info).decode("utf-8"), expected[info.filename])


def check_openpyxl(workbook, expected_path):
    import openpyxl
    expected = load(expected_path)["sheets"]
    with warnings.catch_warnings():
        # The minimal styles part has no cell styles; openpyxl says so and reads it anyway.
        warnings.simplefilter("ignore")
        wb = openpyxl.load_workbook(workbook)
    same("sheet names", wb.sheetnames, [s["name"] for s in expected])
    for ws, sheet in zip(wb.worksheets, expected):
        same(ws.title + " frozen pane", ws.freeze_panes, "A2")
        rows = [["" if v is None else v for v in row] for row in ws.iter_rows(values_only=True)]
        width = max([len(r) for r in sheet["rows"]] + [0])
        padded = [r + [""] * (width - len(r)) for r in sheet["rows"]]
        same(ws.title + " cells", rows, padded)
        for r, row in enumerate(sheet["rows"], start=1):
            for c in range(1, len(row) + 1):
                same("%s bold %d,%d" % (ws.title, r, c), bool(ws.cell(row=r, column=c).font.b), r == 1)


def check_xlsx2csv(workbook, expected_path):
    expected = load(expected_path)["sheets"]
    for number, sheet in enumerate(expected, start=1):
        text = subprocess.run(["xlsx2csv", "-s", str(number), workbook], check=True,
                              stdout=subprocess.PIPE).stdout.decode("utf-8")
        rows = list(csv.reader(io.StringIO(text, newline="")))
        # xlsx2csv writes an empty row as an empty line and drops trailing empty cells.
        want = [r for r in sheet["rows"]]
        while want and want[-1] == []:
            want.pop()
        same("xlsx2csv sheet %d" % number, [r for r in rows], [r if r else [] for r in want])


def check_csv(path, expected_path):
    expected = load(expected_path)["csv"]
    with open(path, "rb") as f:
        raw = f.read()
    same("CSV ends every row with CR LF", raw.endswith(b"\r\n"), True)
    with open(path, newline="", encoding="utf-8") as f:
        same("csv module rows", list(csv.reader(f)), expected)


PEER_CSV = [
    ["Domain", "Notes", "Tags", "Cost"],
    ["acme.com", "plain", "brand; short", "12.50"],
    ["comma.io", "a, b, c", "", "0"],
    ["quote.dev", 'say "hi"', '"', ""],
    ["lines.app", "one\ntwo", "three\r\nfour", "five\rsix"],
    ["space.net", "  lead and trail  ", " ", "x"],
    ["unicode.org", "caf\u00e9 \u65e5\u672c \U0001F600", "tab\there", "semi;colon"],
    ["short.co"],
    ["", "", "", "last"],
]

PEER_SHEET = [
    ["Domain", "Registrar", "Cost", "Auto Renew", "Notes"],
    ["acme.com", "Example Registrar", 12.5, True, "caf\u00e9 & <b>"],
    ["lumen.io", None, 40, False, "line one\nline two"],
    ["gap.dev", None, None, None, "far"],
    ["  spaced  ", "\U0001F600", -0.25, None, None],
]


def expected_sheet():
    def text(v):
        if v is None:
            return ""
        if v is True:
            return "TRUE"
        if v is False:
            return "FALSE"
        return str(v)
    rows = []
    for row in PEER_SHEET:
        cells = [text(v) for v in row]
        while cells and cells[-1] == "":
            cells.pop()
        rows.append(cells)
    return rows


def write_peers(folder):
    import openpyxl
    import xlsxwriter
    with open(folder + "/peer.csv", "w", newline="", encoding="utf-8") as f:
        csv.writer(f, lineterminator="\r\n").writerows(PEER_CSV)

    wb = openpyxl.Workbook()
    ws = wb.active
    ws.title = "Portfolio"
    for row in PEER_SHEET:
        ws.append(row)
    wb.create_sheet("Other").append(["not", "read"])
    wb.save(folder + "/peer-openpyxl.xlsx")

    wb = xlsxwriter.Workbook(folder + "/peer-xlsxwriter.xlsx")
    ws = wb.add_worksheet("Portfolio")
    for r, row in enumerate(PEER_SHEET):
        for c, value in enumerate(row):
            if value is not None:
                ws.write(r, c, value)
    wb.add_worksheet("Other").write(0, 0, "not read")
    wb.close()

    with open(folder + "/peer-expected.json", "w", encoding="utf-8") as f:
        json.dump({"csv": PEER_CSV, "sheet": expected_sheet()}, f)


# What our import must make of the peers' dated workbooks and legacy-encoded texts: per row the
# name cell, the domain, the renewal day, the registration day and the cost.
PEER_IMPORT = [
    ["acme.com", "acme.com", "2026-03-07", "2019-01-31", "12.99"],
    ["b\u00fccher.de", "xn--bcher-kva.de", "2027-12-31", "", "1299"],
]


def write_import_peers(folder):
    import datetime
    import openpyxl
    import xlsxwriter
    from openpyxl.utils.datetime import CALENDAR_MAC_1904
    header = ["Domain", "Renewal Date", "Registered", "Renewal Cost"]
    rows = [["acme.com", datetime.date(2026, 3, 7), datetime.date(2019, 1, 31), 12.99],
            ["b\u00fccher.de", datetime.date(2027, 12, 31), None, 1299]]
    for epoch1904 in (False, True):
        wb = openpyxl.Workbook()
        if epoch1904:
            wb.epoch = CALENDAR_MAC_1904
        ws = wb.active
        ws.append(header)
        for row in rows:
            ws.append(row)
        wb.save(folder + "/import-openpyxl-%s.xlsx" % ("1904" if epoch1904 else "1900"))
        wb = xlsxwriter.Workbook(folder + "/import-xlsxwriter-%s.xlsx" % ("1904" if epoch1904 else "1900"),
                                 {"date_1904": epoch1904})
        ws = wb.add_worksheet()
        day = wb.add_format({"num_format": "yyyy-mm-dd"})
        ws.write_row(0, 0, header)
        for r, row in enumerate(rows, start=1):
            for c, value in enumerate(row):
                if isinstance(value, datetime.date):
                    ws.write_datetime(r, c, datetime.datetime(value.year, value.month, value.day), day)
                elif value is not None:
                    ws.write(r, c, value)
        wb.close()
    # A spreadsheet program's text exports: semicolons in the Windows code page, and UTF-16 tabs.
    text = [["Domain", "Renewal Date", "Registered", "Renewal Cost"],
            ["acme.com", "2026-03-07", "2019-01-31", "12,99"],
            ["b\u00fccher.de", "2027-12-31", "", "1.299,00"]]
    with open(folder + "/import-cp1252.csv", "w", newline="", encoding="cp1252") as f:
        csv.writer(f, delimiter=";", lineterminator="\r\n").writerows(text)
    with open(folder + "/import-utf16.txt", "w", newline="", encoding="utf-16") as f:
        csv.writer(f, delimiter="\t", lineterminator="\r\n").writerows(text)


def compare_import(actual_path):
    same("rows imported", load(actual_path), PEER_IMPORT)


def compare(actual_path, expected_path, key):
    same("rows read from " + key, load(actual_path), load(expected_path)[key])


def compare_first_sheet(actual_path, expected_path):
    rows = [r for r in load(expected_path)["sheets"][0]["rows"] if any(r)]
    same("rows read back", load(actual_path), rows)


if __name__ == "__main__":
    command, args = sys.argv[1], sys.argv[2:]
    {
        "check-zip": check_zip,
        "check-openpyxl": check_openpyxl,
        "check-xlsx2csv": check_xlsx2csv,
        "check-csv": check_csv,
        "write-peers": write_peers,
        "write-import-peers": write_import_peers,
        "compare-import": compare_import,
        "compare": compare,
        "compare-first-sheet": compare_first_sheet,
    }[command](*args)
