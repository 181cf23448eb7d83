// SPDX-License-Identifier: GPL-3.0-or-later
// The benchmarks' jobs run by a peer engine from the npm registry:
//   node peer.mjs history duckdb|polars FILE OUT THREADS LOOKBACK
//   node peer.mjs batch duckdb|polars FILE OUT THREADS
// history: the job of history.sql (DuckDB runs the SQL as it stands, Polars the same steps in
// its expressions). batch: `kestova-levels --batch FILE --mode all`, the four modes of every
// row. Both write CSV with the columns kestova-levels writes.
import { readFileSync } from 'node:fs';
import { dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';

const [job, engine, file, out, threads, lookback] = process.argv.slice(2);
const here = dirname(fileURLToPath(import.meta.url));
const labels = ['0.191', '0.236', '1/3', '0.382', '0.5', '0.618', '2/3', '0.809', '1', '1.191',
                '1.236', '1.382', '1.5', '1.618', '1.809', '2'];
const value = (label) => {
    const [a, b] = label.split('/');
    return b === undefined ? Number(a) : Number(a) / Number(b);
};

if (job === 'batch') {
    await Batch();
} else if (engine === 'duckdb') {
    const sql = readFileSync(join(here, 'history.sql'), 'utf8').replaceAll('@LOOKBACK@', lookback);
    const { DuckDBInstance } = await import('@duckdb/node-api');
    const db = await DuckDBInstance.create(':memory:', { threads: String(threads) });
    const c = await db.connect();
    await c.run(`CREATE TABLE ratios AS SELECT * FROM (VALUES ${labels
        .map((l, i) => `(${i}, '${l}', ${value(l)}::DOUBLE)`)
        .join(',')}) t(i, label, r)`);
    await c.run(`CREATE TABLE bars AS SELECT symbol, date, high, low, close,
                 row_number() OVER () AS rn
                 FROM read_csv('${file}', header = true,
                               types = {'symbol': 'VARCHAR', 'date': 'VARCHAR'})`);
    await c.run(`COPY (${sql}) TO '${out}' (HEADER, DELIMITER ',')`);
} else if (engine === 'polars') {
    // The same steps as history.sql, in Polars' expressions (its SQL context does not run here).
    process.env.POLARS_MAX_THREADS = String(threads);
    const pl = (await import('nodejs-polars')).default;
    const n = Number(lookback);
    const bars = pl.readCSV(file, { dtypes: { symbol: pl.Utf8, date: pl.Utf8 } })
        .withRowIndex('rn')
        .select('symbol', 'date', 'high', 'low', 'close', 'rn')
        .withColumns(pl.col('high').cast(pl.Float64), pl.col('low').cast(pl.Float64),
                     pl.col('close').cast(pl.Float64));
    const win = bars
        .withColumns(pl.col('rn').cumCount().over('symbol').minus(1).alias('bar'),
                     pl.col('rn').count().over('symbol').alias('n'))
        .filter(pl.col('bar').gtEq(pl.col('n').minus(n)))
        .withColumns(pl.col('low').min().over('symbol').alias('lo'),
                     pl.col('high').max().over('symbol').alias('hi'),
                     pl.col('bar').max().over('symbol').alias('last_bar'),
                     pl.col('rn').min().over('symbol').alias('first_rn'));
    const lows = win.filter(pl.col('low').eq(pl.col('lo')))
        .groupBy('symbol')
        .agg(pl.col('bar').max().alias('low_bar'), pl.col('date').sortBy('bar').last().alias('low_date'));
    const highs = win.filter(pl.col('high').eq(pl.col('hi')))
        .groupBy('symbol')
        .agg(pl.col('bar').max().alias('high_bar'), pl.col('date').sortBy('bar').last().alias('high_date'));
    const moves = win.filter(pl.col('bar').eq(pl.col('last_bar')))
        .select('symbol', 'lo', 'hi', 'first_rn', pl.col('close').alias('price'))
        .join(lows, { on: 'symbol' })
        .join(highs, { on: 'symbol' })
        .withColumns(pl.when(pl.col('low_bar').ltEq(pl.col('high_bar'))).then(pl.lit('up'))
                         .otherwise(pl.lit('down')).alias('direction'));
    const ratios = pl.DataFrame({ i: labels.map((_, i) => i), ratio: labels, r: labels.map(value) });
    const levels = moves.join(ratios, { how: 'cross' })
        .withColumns(pl.col('hi').minus(pl.col('hi').minus(pl.col('lo')).mul(pl.col('r'))).alias('pullback'),
                     pl.col('lo').plus(pl.col('hi').minus(pl.col('lo')).mul(pl.col('r'))).alias('rebound'))
        .withColumns(pl.when(pl.col('direction').eq(pl.lit('up'))).then(pl.col('pullback'))
                         .otherwise(pl.col('rebound')).alias('fitting'))
        .withColumns(pl.when(pl.col('fitting').ltEq(pl.col('price'))).then(pl.col('fitting'))
                         .otherwise(pl.lit(null)).max().over('symbol').alias('support_level'),
                     pl.when(pl.col('fitting').gt(pl.col('price'))).then(pl.col('fitting'))
                         .otherwise(pl.lit(null)).min().over('symbol').alias('resistance_level'))
        .withColumns(pl.col('fitting').minus(pl.col('price')).alias('distance'))
        .withColumns(pl.col('distance').div(pl.col('price')).mul(100).alias('distance_pct'),
                     pl.when(pl.col('fitting').eq(pl.col('support_level'))).then(pl.lit('support'))
                         .when(pl.col('fitting').eq(pl.col('resistance_level'))).then(pl.lit('resistance'))
                         .otherwise(pl.lit('')).alias('role'))
        .sort(['first_rn', 'i'])
        .select('symbol', 'direction', 'low_date', pl.col('lo').alias('low'), 'high_date',
                pl.col('hi').alias('high'), 'price', 'ratio', 'pullback', 'rebound', 'distance',
                'distance_pct', 'role');
    levels.writeCSV(out);
} else {
    throw new Error(`unknown engine ${engine}`);
}

// rise and fall apply to ratios below 1 only; each level plus the row's offset (0 without one).
async function Batch() {
    const table = labels.map((l, i) => `(${i}, '${l}', ${value(l)}::DOUBLE)`).join(',');
    if (engine === 'duckdb') {
        const { DuckDBInstance } = await import('@duckdb/node-api');
        const db = await DuckDBInstance.create(':memory:', { threads: String(threads) });
        const c = await db.connect();
        await c.run(`CREATE TABLE ratios AS SELECT * FROM (VALUES ${table}) t(i, label, r)`);
        await c.run(`COPY (
            SELECT symbol, label AS ratio,
                   CASE WHEN r < 1 THEN (1 + r) * low ELSE 0 END + coalesce("offset", 0) AS rise,
                   CASE WHEN r < 1 THEN (1 - r) * high ELSE 0 END + coalesce("offset", 0) AS fall,
                   low + (high - low) * r + coalesce("offset", 0) AS rebound,
                   high - (high - low) * r + coalesce("offset", 0) AS pullback
            FROM (SELECT *, row_number() OVER () AS rn
                  FROM read_csv('${file}', header = true,
                                types = {'symbol': 'VARCHAR', 'offset': 'DOUBLE'})) rows
            CROSS JOIN ratios ORDER BY rn, i) TO '${out}' (HEADER, DELIMITER ',')`);
        return;
    }
    process.env.POLARS_MAX_THREADS = String(threads);
    const pl = (await import('nodejs-polars')).default;
    const rows = pl.readCSV(file, { dtypes: { symbol: pl.Utf8, offset: pl.Float64 } })
        .withColumns(pl.col('low').cast(pl.Float64), pl.col('high').cast(pl.Float64),
                     pl.col('offset').fillNull(0));
    const ratios = pl.DataFrame({ ratio: labels, r: labels.map(value) });
    const below = pl.col('r').lt(1);
    rows.join(ratios, { how: 'cross' })
        .select('symbol', 'ratio',
                pl.when(below).then(pl.lit(1).plus(pl.col('r')).mul(pl.col('low'))).otherwise(pl.lit(0))
                    .plus(pl.col('offset')).alias('rise'),
                pl.when(below).then(pl.lit(1).minus(pl.col('r')).mul(pl.col('high'))).otherwise(pl.lit(0))
                    .plus(pl.col('offset')).alias('fall'),
                pl.col('low').plus(pl.col('high').minus(pl.col('low')).mul(pl.col('r')))
                    .plus(pl.col('offset')).alias('rebound'),
                pl.col('high').minus(pl.col('high').minus(pl.col('low')).mul(pl.col('r')))
                    .plus(pl.col('offset')).alias('pullback'))
        .writeCSV(out);
}
