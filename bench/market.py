#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Writes a generated market for the benchmarks: SYMBOLS random walks of BARS trading days
each, grouped by symbol, in one of the shapes exports come in:
  iso        symbol,date,open,high,low,close,volume with ISO dates, oldest first
  mon        the same with 9-Sep-24 dates
  newest     the ISO file with each symbol's rows newest first
  client     GB18030, a title line, a tab-separated header (代码 日期 开盘 最高 最低 收盘 成交量)
             over comma-separated rows with 2024/01/02 dates, CRLF, a closing source line
  semicolon  Symbol;Date;Open;High;Low;Close;Volume, 02.01.2024 dates and decimal commas
  quoted     the ISO file with every field in double quotes
The prices are the same in every shape. Usage: market.py SYMBOLS BARS SHAPE > FILE"""
import datetime
import random
import sys

SHAPES = ("iso", "mon", "newest", "client", "semicolon", "quoted")


def main(symbols, bars, shape):
    if shape not in SHAPES:
        sys.exit(f"market.py: the shape is one of {', '.join(SHAPES)}")
    random.seed(11)
    day = datetime.date(2020, 1, 1)
    days = []
    while len(days) < bars:
        if day.weekday() < 5:
            days.append(day)
        day += datetime.timedelta(days=1)
    if shape == "mon":
        dates = [f"{d.day}-{d.strftime('%b')}-{d.year % 100:02d}" for d in days]
    elif shape == "client":
        dates = [d.strftime("%Y/%m/%d") for d in days]
    elif shape == "semicolon":
        dates = [d.strftime("%d.%m.%Y") for d in days]
    else:
        dates = [d.isoformat() for d in days]
    separator = ";" if shape == "semicolon" else ","
    end = "\r\n" if shape == "client" else "\n"
    out = sys.stdout.buffer
    if shape == "client":
        out.write("全部A股 日线 前复权\r\n代码\t日期\t开盘\t最高\t最低\t收盘\t成交量\r\n"
                  .encode("gb18030"))
    elif shape == "semicolon":
        out.write(b"Symbol;Date;Open;High;Low;Close;Volume\n")
    elif shape == "quoted":
        out.write(b'"symbol","date","open","high","low","close","volume"\n')
    else:
        out.write(b"symbol,date,open,high,low,close,volume\n")
    for s in range(symbols):
        p = 5 + random.random() * 95
        rows = []
        for d in range(bars):
            o = p
            p = p * (1 + (random.random() - 0.5) * 0.06)
            c = p
            h = max(o, c) * (1 + random.random() * 0.02)
            lo = min(o, c) * (1 - random.random() * 0.02)
            prices = [f"{o:.2f}", f"{h:.2f}", f"{lo:.2f}", f"{c:.2f}"]
            if shape == "semicolon":
                prices = [x.replace(".", ",") for x in prices]
            fields = [f"S{s:05d}", dates[d], *prices, "1000"]
            if shape == "quoted":
                fields = [f'"{x}"' for x in fields]
            rows.append(separator.join(fields) + end)
        if shape == "newest":
            rows.reverse()
        out.write("".join(rows).encode())
    if shape == "client":
        out.write("数据来源:交易软件\r\n".encode("gb18030"))


if __name__ == "__main__":
    main(int(sys.argv[1]), int(sys.argv[2]), sys.argv[3])
