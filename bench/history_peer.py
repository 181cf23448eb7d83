#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""The same job as `kestova-levels --history FILE --lookback N --format csv`, written the way a
quant would in pandas: per symbol, the lowest low and highest high of the last N bars (the later
of equal extremes), the direction, the pullback and rebound levels, and where the last close
stands among the levels that fit the move (pullback after a rise, rebound after a fall)."""
import sys

import numpy as np
import pandas as pd

from kestova_ratios import LABELS, ratio


def main(src, dst, lookback):
    bars = pd.read_csv(src, dtype={"symbol": str})
    bars["bar"] = bars.groupby("symbol", sort=False).cumcount()
    last = bars.groupby("symbol", sort=False).tail(lookback)
    groups = last.groupby("symbol", sort=False)
    # The later of equal extremes: the last index holding the extreme.
    rev = last.iloc[::-1]
    low_at = rev.groupby("symbol", sort=False)["low"].idxmin()
    high_at = rev.groupby("symbol", sort=False)["high"].idxmax()
    symbols = groups.size().index
    lows = bars.loc[low_at.loc[symbols]]
    highs = bars.loc[high_at.loc[symbols]]
    close = groups["close"].last().loc[symbols].to_numpy()
    low, high = lows["low"].to_numpy(), highs["high"].to_numpy()
    up = lows["bar"].to_numpy() <= highs["bar"].to_numpy()
    r = np.array([ratio(label) for label in LABELS])
    k = len(r)
    pullback = high[:, None] - (high - low)[:, None] * r
    rebound = low[:, None] + (high - low)[:, None] * r
    fitting = np.where(up[:, None], pullback, rebound)
    distance = fitting - close[:, None]
    below = np.where(fitting <= close[:, None], fitting, -np.inf)
    above = np.where(fitting > close[:, None], fitting, np.inf)
    role = np.full(fitting.shape, "", dtype=object)
    has_support = np.isfinite(below.max(axis=1))
    has_resistance = np.isfinite(above.min(axis=1))
    role[np.arange(len(symbols))[has_support],
         below.argmax(axis=1)[has_support]] = "support"
    role[np.arange(len(symbols))[has_resistance], above.argmin(axis=1)[has_resistance]] = "resistance"
    out = pd.DataFrame({
        "symbol": np.repeat(np.asarray(symbols), k),
        "direction": np.repeat(np.where(up, "up", "down"), k),
        "low_date": np.repeat(lows["date"].to_numpy(), k),
        "low": np.repeat(low, k),
        "high_date": np.repeat(highs["date"].to_numpy(), k),
        "high": np.repeat(high, k),
        "price": np.repeat(close, k),
        "ratio": np.tile(LABELS, len(symbols)),
        "pullback": pullback.ravel(),
        "rebound": rebound.ravel(),
        "distance": distance.ravel(),
        "distance_pct": (distance / close[:, None] * 100).ravel(),
        "role": role.ravel(),
    })
    out.to_csv(dst, index=False)


if __name__ == "__main__":
    main(sys.argv[1], sys.argv[2], int(sys.argv[3]))
