#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Checks that every program of a benchmark gave kestova's numbers, then prints the median time
and peak memory of each and their ratios to kestova on one thread and to the floor.
Usage: compare.py history|batch WORK ROUNDS SYMBOLS BARS PROGRAM..."""
import statistics
import sys

import numpy as np
import pandas as pd


def check_history(work, program, reference):
    ours = pd.read_csv(f"{work}/{reference}.csv", dtype={"symbol": str}, keep_default_na=False)
    peer = pd.read_csv(f"{work}/{program}.csv", dtype={"symbol": str}, keep_default_na=False)
    assert len(ours) == len(peer), (program, len(ours), len(peer))
    for col in ["symbol", "direction", "ratio"]:
        same = ours[col].astype(str) == peer[col].astype(str)
        assert same.all(), (program, col, ours[~same].head(3), peer[~same].head(3))
    # Where the 60-bar window cuts a move (its first end on the window's first bar), kestova
    # follows it back to where it began; the peers, like the floor, take the window as it is.
    # Such a symbol must agree on the move's last end and reach back earlier on its first,
    # to a lower low (higher high); it is then left out of the other comparisons.
    followed = pd.Series(False, index=ours.index)
    if not program.startswith("before"):
        up = ours["direction"] == "up"

        def date(frame, end):
            return pd.to_datetime(frame[end + "_date"])

        earlier = np.where(up, date(ours, "low") < date(peer, "low"),
                           date(ours, "high") < date(peer, "high"))
        last_same = np.where(up, ours["high_date"].astype(str) == peer["high_date"].astype(str),
                             ours["low_date"].astype(str) == peer["low_date"].astype(str))
        beyond = np.where(up, ours["low"] <= peer["low"], ours["high"] >= peer["high"])
        followed = pd.Series(earlier & last_same & beyond, index=ours.index)
    for col in ["low_date", "high_date"]:
        same = (ours[col].astype(str) == peer[col].astype(str)) | followed
        assert same.all(), (program, col, ours[~same].head(3), peer[~same].head(3))
    check_history.followed[program] = ours.loc[followed, "symbol"].nunique()
    ours, peer = ours[~followed], peer[~followed]
    if program.startswith("before"):
        return 0.0  # an earlier kestova placed the price among other levels after a fall
    # A level within rounding of the price may be support in one program and resistance in
    # the other (extended against double precision): such symbols' roles are not compared.
    fitting = np.where(ours["direction"] == "up", ours["pullback"], ours["rebound"])
    near = np.abs(fitting - ours["price"]) <= 1e-9 * ours["price"].abs()
    ambiguous = ours["symbol"].isin(ours.loc[near, "symbol"])
    differ = (ours["role"].astype(str) != peer["role"].astype(str)) & ~ambiguous
    assert not differ.any(), (program, ours[differ].head(3), peer[differ].head(3))
    scale = ours["price"].abs().to_numpy(float)
    worst = 0.0
    for col in ["low", "high", "price", "pullback", "rebound", "distance"]:
        a, b = ours[col].to_numpy(float), peer[col].to_numpy(float)
        worst = max(worst, float(np.max(np.abs(a - b) / np.maximum(np.abs(b), scale))))
    assert worst <= 1e-12, (program, worst)
    return worst


check_history.followed = {}


def check_batch(work, program, reference):
    ours = pd.read_csv(f"{work}/{reference}.csv", dtype={"symbol": str}, keep_default_na=False)
    peer = pd.read_csv(f"{work}/{program}.csv", dtype={"symbol": str}, keep_default_na=False)
    assert len(ours) == len(peer), (program, len(ours), len(peer))
    assert (ours["symbol"] == peer["symbol"]).all() and (ours["ratio"].astype(str) == peer["ratio"].astype(str)).all(), program
    worst = 0.0
    for col in ["rise", "fall", "rebound", "pullback"]:
        a, b = ours[col].to_numpy(float), peer[col].to_numpy(float)
        worst = max(worst, float(np.max(np.abs(a - b) / np.maximum(np.abs(b), 1))))
    assert worst <= 1e-12, (program, worst)
    return worst


def main(kind, work, rounds, symbols, bars, programs):
    reference = "kestova-1"
    check = check_history if kind == "history" else check_batch
    worst = {p: check(work, p, reference) for p in programs if p != reference}
    times, memory = {}, {}
    for p in programs:
        runs = [open(f"{work}/{p}.time.{r}").read().split() for r in range(1, rounds + 1)]
        times[p] = statistics.median(float(t) for t, _ in runs)
        memory[p] = statistics.median(int(m) for _, m in runs) / 1024
    if kind == "history":
        print(f"market: {symbols:,} symbols x {bars} bars = {symbols * bars:,} rows, {rounds} interleaved rounds")
    else:
        print(f"batch: {symbols:,} rows, {rounds} interleaved rounds")
    floor = times.get("floor")
    print(f"{'program':<12}{'median s':>10}{'peak MB':>10}{'/ kestova-1':>13}"
          f"{'/ floor' if floor else '':>9}  agreement")
    for p in programs:
        agreement = "reference" if p == reference else f"{worst[p]:.2g}"
        if check_history.followed.get(p):
            agreement += f", {check_history.followed[p]:,} symbols followed back"
        print(f"{p:<12}{times[p]:>10.3f}{memory[p]:>10.1f}{times[p] / times[reference]:>13.2f}"
              f"{f'{times[p] / floor:.2f}' if floor else '':>9}  {agreement}")
    # Two threads against one, of each program that ran both ways.
    scaling = [f"{name} {times[one] / times[two]:.2f}"
               for name, one, two in [("floor", "floor", "floor-2"), ("kestova", "kestova-1", "kestova-2"),
                                      ("before", "before-1", "before-2"), ("duckdb", "duckdb-1", "duckdb-2"),
                                      ("polars", "polars-1", "polars-2")]
               if one in times and two in times]
    if scaling:
        print("two threads against one: " + ", ".join(scaling))
    # The limit: the loop with a reader of plain decimals written by hand.
    if "floor-hand" in times:
        print(f"kestova-1 / the hand-rolled reader's floor: "
              f"{times[reference] / times['floor-hand']:.2f}")


if __name__ == "__main__":
    main(sys.argv[1], sys.argv[2], int(sys.argv[3]), int(sys.argv[4]), int(sys.argv[5]), sys.argv[6:])
