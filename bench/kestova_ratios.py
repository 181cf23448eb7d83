# SPDX-License-Identifier: GPL-3.0-or-later
"""The built-in ratio list, for the pandas programs the benchmarks compare with."""

LABELS = ["0.191", "0.236", "1/3", "0.382", "0.5", "0.618", "2/3", "0.809",
          "1", "1.191", "1.236", "1.382", "1.5", "1.618", "1.809", "2"]


def ratio(label):
    if "/" in label:
        num, den = label.split("/", 1)
        return int(num) / int(den)
    return float(label)
