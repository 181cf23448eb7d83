// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdio>
#include <optional>
#include <string>

#include "history/kept_bars.h"
#include "options.h"
#include "ratios/levels.h"
#include "ratios/ratio_list.h"
#include "swings/swing.h"

// --plot: one symbol's move drawn on its last bars, as the window's price view draws it.
namespace kestova::cli {

// Draws one symbol's move on its last bars into an SVG file: the symbol --symbol names, else
// the first.
class Plotter {
public:
    // `file` is the history's name, `input` the history being read: the picture never takes
    // its place. Throws UsageError for a picture's name other than SVG's.
    Plotter(const Options& options, std::string file, std::FILE* input);

    // Every bar read: the plotted symbol's last bars are kept.
    void Add(const PriceBar& bar, TimeOrder order);
    bool Draws(const std::string& symbol) const { return target_ && *target_ == symbol; }
    const std::optional<std::string>& Target() const { return target_; }

    // Draws the move `found` of `symbol` by `rule` with its levels in `mode` and the prices
    // that would change it, its last legs where it has them and the zones of `confluence`
    // percent where their levels meet, and writes the picture.
    void Draw(const RatioList& ratios, Mode mode, double offset, Scale scale,
              const SwingResult& found, const SwingRule& rule, const std::string& symbol,
              const std::optional<double>& confluence = std::nullopt);

private:
    std::string path_;
    std::optional<std::string> wanted_;
    std::string file_;
    std::optional<std::string> target_;
    LastBars kept_;
};

}  // namespace kestova::cli
