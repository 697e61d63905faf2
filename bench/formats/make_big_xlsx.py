#!/usr/bin/python3
"""Writes the benchmark's large workbook with python3-xlsxwriter: realistic portfolio rows with
shared strings, numbers, dates and booleans, DEFLATE-compressed to about 25 MiB.

Usage: /usr/bin/python3 make_big_xlsx.py <output.xlsx> [rows]
"""
import datetime
import random
import sys

import xlsxwriter

WORDS = ("renew transfer parked landing brand client legacy redirect mail shop blog staging "
         "launch campaign product support docs status api cdn beta app store media press "
         "careers events partner invoice billing owner hosted moved expired premium backorder "
         "auction lease resale portfolio marketing typo defensive regional trademark").split()
REGISTRARS = ["Example Registrar", "Namespace Holdings", "Domain Depot", "Registry Direct",
              "Blue Label Names", "Northwind Domains", "Harbor Registrar", "Summit Names"]
TLDS = ["com", "net", "org", "io", "dev", "app", "co", "ai", "co.uk", "de"]
STATUSES = ["client transfer prohibited", "client delete prohibited, client transfer prohibited",
            "ok", "auto renew period", "client hold"]
TAGS = ["brand", "client", "brand; legacy", "parked", "redirect; mail", ""]
ALPHABET = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789"


def main():
    path = sys.argv[1]
    rows = int(sys.argv[2]) if len(sys.argv) > 2 else 132000
    rnd = random.Random(20260307)
    wb = xlsxwriter.Workbook(path)
    ws = wb.add_worksheet("Portfolio")
    date = wb.add_format({"num_format": "yyyy-mm-dd"})
    bold = wb.add_format({"bold": True})
    ws.write_row(0, 0, ["Domain", "Registrar", "Registered", "Renewal Date", "Renewal Cost", "Auto Renew",
                        "Nameservers", "SSL Expires", "Health", "Status", "Tags", "Notes"], bold)
    ws.freeze_panes(1, 0)
    base = datetime.date(2015, 1, 1)
    for r in range(1, rows + 1):
        label = "".join(rnd.choice("abcdefghijklmnopqrstuvwxyz") for _ in range(rnd.randint(5, 14)))
        domain = "%s%d.%s" % (label, r, rnd.choice(TLDS))
        host = "".join(rnd.choice("abcdefghijklmnopqrstuvwxyz") for _ in range(8))
        notes = " ".join(rnd.choice(WORDS) for _ in range(rnd.randint(4, 12)))
        auth = "".join(rnd.choice(ALPHABET) for _ in range(32))
        digest = "%096X" % rnd.getrandbits(384)
        ws.write_string(r, 0, domain)
        ws.write_string(r, 1, rnd.choice(REGISTRARS))
        ws.write_datetime(r, 2, base + datetime.timedelta(days=rnd.randint(0, 3000)), date)
        ws.write_datetime(r, 3, base + datetime.timedelta(days=rnd.randint(3000, 4500)), date)
        ws.write_number(r, 4, round(rnd.uniform(5, 90), 2))
        ws.write_boolean(r, 5, rnd.random() < 0.7)
        ws.write_string(r, 6, "ns1.%s.net, ns2.%s.net" % (host, host))
        ws.write_datetime(r, 7, base + datetime.timedelta(days=rnd.randint(3500, 4200)), date)
        ws.write_string(r, 8, "%d/8" % rnd.randint(3, 8))
        ws.write_string(r, 9, rnd.choice(STATUSES))
        ws.write_string(r, 10, rnd.choice(TAGS))
        ws.write_string(r, 11, "%s; auth code %s; DS digest %s" % (notes, auth, digest))
    wb.close()


if __name__ == "__main__":
    main()
