// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "levels.h"
#include "options.h"
#include "output.h"
#include "price_position.h"
#include "ratio_list.h"

namespace kestova::cli {

// The levels of one move: one column per mode shown, and where the price stands among the
// first column when a price was given. The prefixes put more about the move in front of the
// levels (a price history's move, its symbol).
struct SingleResult {
    double low = 0;
    double high = 0;
    double offset = 0;
    const RatioList& list;
    std::vector<Mode> modes;
    std::vector<std::vector<double>> columns;
    std::optional<PricePosition> position;
    std::string csvHeaderPrefix;  // column names, each followed by a comma
    std::string csvRowPrefix;     // the fields under them, each followed by a comma
    std::string jsonPrefix;       // members, each followed by a comma
};

// Computes the columns (and the position, for a price) of the move from `low` to `high`.
SingleResult ComputeLevels(const RatioList& list, std::vector<Mode> modes, double low, double high,
                           double offset, std::optional<double> price);

// An aligned table, levels rounded as the chart shows them.
void WriteTable(Output& out, const SingleResult& r);
// CSV, the header line only when `header`; values in their shortest exact form.
void WriteCsv(Output& out, const SingleResult& r, bool header = true);
// One JSON object on one line.
void WriteJson(Output& out, const SingleResult& r);
// The result in `format` (JSON lines write one object, as JSON does).
void WriteLevels(Output& out, const SingleResult& r, Format format);

}  // namespace kestova::cli
