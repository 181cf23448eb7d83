#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Writes a generated market for the benchmarks: SYMBOLS random walks of BARS trading days
each, grouped by symbol and oldest first, with ISO dates (`iso`) or 9-Sep-24 dates (`mon`).
Usage: market.py SYMBOLS BARS iso|mon > FILE"""
import datetime
import random
import sys


def main(symbols, bars, style):
    random.seed(11)
    day = datetime.date(2020, 1, 1)
    dates = []
    while len(dates) < bars:
        if day.weekday() < 5:
            dates.append(day.isoformat() if style == "iso" else
                         f"{day.day}-{day.strftime('%b')}-{day.year % 100:02d}")
        day += datetime.timedelta(days=1)
    out = sys.stdout
    out.write("symbol,date,open,high,low,close,volume\n")
    for s in range(symbols):
        p = 5 + random.random() * 95
        rows = []
        for d in range(bars):
            o = p
            p = p * (1 + (random.random() - 0.5) * 0.06)
            c = p
            h = max(o, c) * (1 + random.random() * 0.02)
            lo = min(o, c) * (1 - random.random() * 0.02)
            rows.append(f"S{s:05d},{dates[d]},{o:.2f},{h:.2f},{lo:.2f},{c:.2f},1000\n")
        out.write("".join(rows))


if __name__ == "__main__":
    main(int(sys.argv[1]), int(sys.argv[2]), sys.argv[3])
