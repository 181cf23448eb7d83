#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""The same job as `kestova-levels --batch - --mode all`, written the way a quant would in
pandas: read the rows, compute the four modes vectorised, write one row per symbol and ratio."""
import sys

import numpy as np
import pandas as pd

from kestova_ratios import LABELS, ratio


def main(src, dst):
    rows = pd.read_csv(src)
    if "offset" not in rows:
        rows["offset"] = 0.0
    rows["offset"] = rows["offset"].fillna(0.0)
    r = np.array([ratio(label) for label in LABELS])
    n, k = len(rows), len(r)
    low = rows["low"].to_numpy()[:, None]
    high = rows["high"].to_numpy()[:, None]
    off = rows["offset"].to_numpy()[:, None]
    below = r < 1
    out = pd.DataFrame({
        "symbol": np.repeat(rows["symbol"].to_numpy(), k),
        "ratio": np.tile(LABELS, n),
        "rise": (np.where(below, (1 + r) * low, 0.0) + off).ravel(),
        "fall": (np.where(below, (1 - r) * high, 0.0) + off).ravel(),
        "rebound": (low + (high - low) * r + off).ravel(),
        "pullback": (high - (high - low) * r + off).ravel(),
    })
    out.to_csv(dst, index=False)


if __name__ == "__main__":
    main(sys.argv[1], sys.argv[2])
