-- SPDX-License-Identifier: GPL-3.0-or-later
-- The job of `kestova-levels --history FILE --lookback N --format csv` in SQL, as a peer:
-- per symbol, the lowest low and the highest high of the last N bars (the later of equal
-- extremes), the direction, the pullback and rebound levels of the built-in list, and where
-- the last close stands among the levels that fit the move (pullback after a rise, rebound
-- after a fall). `bars` (symbol, date, high, low, close, rn: the row's place in the file) and
-- `ratios` (i, label, r) come from the caller; @LOOKBACK@ is replaced by N.
WITH numbered AS (
    SELECT symbol, date, high, low, close, rn,
           row_number() OVER (PARTITION BY symbol ORDER BY rn) - 1 AS bar,
           count(*) OVER (PARTITION BY symbol) AS n
    FROM bars
),
win AS (
    SELECT * FROM numbered WHERE bar >= n - @LOOKBACK@
),
extremes AS (
    SELECT symbol, min(low) AS lo, max(high) AS hi, max(bar) AS last_bar, min(rn) AS first_rn
    FROM win GROUP BY symbol
),
ends AS (
    SELECT e.symbol, e.lo, e.hi, e.first_rn,
           max(CASE WHEN w.low = e.lo THEN w.bar END) AS low_bar,
           max(CASE WHEN w.high = e.hi THEN w.bar END) AS high_bar,
           max(CASE WHEN w.bar = e.last_bar THEN w.close END) AS price
    FROM win w JOIN extremes e ON w.symbol = e.symbol
    GROUP BY e.symbol, e.lo, e.hi, e.first_rn
),
moves AS (
    SELECT d.symbol, d.lo, d.hi, d.price, d.first_rn,
           CASE WHEN d.low_bar <= d.high_bar THEN 'up' ELSE 'down' END AS direction,
           l.date AS low_date, h.date AS high_date
    FROM ends d
    JOIN win l ON l.symbol = d.symbol AND l.bar = d.low_bar
    JOIN win h ON h.symbol = d.symbol AND h.bar = d.high_bar
),
levels AS (
    SELECT m.*, r.i, r.label,
           m.hi - (m.hi - m.lo) * r.r AS pullback,
           m.lo + (m.hi - m.lo) * r.r AS rebound
    FROM moves m CROSS JOIN ratios r
),
placed AS (
    SELECT *,
           CASE WHEN direction = 'up' THEN pullback ELSE rebound END AS fitting
    FROM levels
),
roles AS (
    SELECT *,
           max(CASE WHEN fitting <= price THEN fitting END) OVER (PARTITION BY symbol) AS support_level,
           min(CASE WHEN fitting > price THEN fitting END) OVER (PARTITION BY symbol) AS resistance_level
    FROM placed
)
SELECT symbol, direction, low_date, lo AS low, high_date, hi AS high, price, label AS ratio,
       pullback, rebound, fitting - price AS distance, (fitting - price) / price * 100 AS distance_pct,
       CASE WHEN fitting = support_level AND fitting <= price THEN 'support'
            WHEN fitting = resistance_level AND fitting > price THEN 'resistance'
            ELSE '' END AS role
FROM roles
ORDER BY first_rn, i
