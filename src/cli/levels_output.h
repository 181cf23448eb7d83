// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "options.h"
#include "output.h"
#include "ratios/levels.h"
#include "ratios/price_position.h"
#include "ratios/ratio_list.h"
#include "swings/confluence.h"
#include "swings/periods.h"
#include "swings/swing.h"

// The levels of one move as the command line prints them: a table, CSV or JSON.
namespace kestova::cli {

// What a price history tells about the levels: the move they were computed from.
struct HistoryFacts {
    std::optional<std::string> symbol;  // in a file of many symbols
    Swing move;
    std::optional<Swing> inProgress;
    long bars = 0;                         // bars read for the symbol
    double price = 0;                      // the price placed among the levels
    bool priceIsLastClose = false;         // no --price was given
    std::optional<Period> period = {};     // --period: the bars are of it
    bool latestInProgress = false;         // and the latest one's is still running
    std::vector<Swing> legs = {};          // --legs: the last completed legs, oldest first
    MoveTriggers triggers = {};            // the prices that would change the move
    std::optional<double> zoneWidth = {};  // --confluence: the zones' width, in percent
    std::vector<LevelZone> zones = {};     // where the levels of the legs meet
};

// Rows of cells in columns as wide as their widest cell (in code points), right-aligned but
// the first, two blanks apart.
void WriteAligned(Output& out, const std::vector<std::vector<std::string>>& rows);

// The levels of one move: one column per mode shown, and where the price stands among one of
// the columns when a price was given.
struct SingleResult {
    double low = 0;
    double high = 0;
    double offset = 0;
    const RatioList& list;
    std::vector<Mode> modes;
    std::vector<std::vector<double>> columns;
    std::vector<std::string> names;  // the columns': the modes', or projection_up and _down
    std::optional<PricePosition> position;
    size_t positionColumn = 0;  // the column the position is taken among
    std::optional<HistoryFacts> history;
    Scale scale = Scale::Linear;
    std::optional<double> from;  // the columns are projections from this price
};

// Computes the columns of the move from `low` to `high`, and the position of the price among
// the column of `positionMode` (the first column when that mode is not shown).
SingleResult ComputeLevels(const RatioList& list, std::vector<Mode> modes, double low, double high,
                           double offset, std::optional<double> price,
                           std::optional<Mode> positionMode = {}, Scale scale = Scale::Linear);

// Projections from `from` after the move from `low` to `high`: a column per direction in
// `rises` (true: up), and the position of the price among the first.
SingleResult ComputeProjection(const RatioList& list, double low, double high, double offset,
                               double from, const std::vector<bool>& rises,
                               std::optional<double> price);

// An aligned table, levels rounded as the chart shows them; a history's move above it.
void WriteTable(Output& out, const SingleResult& r);
// The CSV header line of the result's columns.
std::string CsvHeader(const SingleResult& r);
// CSV, the header line only when `header`; values in their shortest exact form. A result from
// a price history puts its move in front of each row and always has the distance columns, empty
// where there is no price, so that every row of a file of many symbols has the same fields.
void WriteCsv(Output& out, const SingleResult& r, bool header = true);
// One JSON object on one line.
void WriteJson(Output& out, const SingleResult& r, bool lineEnd = true);
// The result in `format` (JSON lines write one object, as JSON does).
void WriteLevels(Output& out, const SingleResult& r, Format format);

}  // namespace kestova::cli
