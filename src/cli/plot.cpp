// SPDX-License-Identifier: GPL-3.0-or-later
#include "plot.h"

#include <sys/stat.h>

#include "base/files.h"
#include "base/text_check.h"
#include "output.h"
#include "picture/move_chart.h"
#include "picture/price_picture.h"
#include "session/session.h"
#include "swings/confluence.h"

namespace kestova::cli {

// Gathers one symbol's last bars while a history is read, then turns them and the move found into
// an SVG chart. The constructor turns away names ending in another picture format and a path that
// is the very file being read. Add settles on the symbol and fills kept_, so the bars must have
// gone through it before Draw, which loads kept_ into a session and sends the chart to standard
// output or a file.
Plotter::Plotter(const Options& options, std::string file, std::FILE* input)
    : path_(*options.plot), wanted_(options.symbol), file_(std::move(file)) {
    for (const std::string_view picture : {".png", ".jpg", ".jpeg", ".gif", ".bmp"}) {
        if (path_.size() >= picture.size() &&
            SameIgnoringAsciiCase(std::string_view(path_).substr(path_.size() - picture.size()),
                                  picture)) {
            throw UsageError("--plot writes SVG: name the file .svg (" + path_ +
                             " would hold SVG text under another picture's name)");
        }
    }
    struct stat in {};
    struct stat out {};
    // Device and inode are compared rather than names, so a link to the history is caught too.
    // When nothing exists at the path yet, stat fails and the name is accepted.
    if (::fstat(::fileno(input), &in) == 0 && ::stat(path_.c_str(), &out) == 0 &&
        in.st_dev == out.st_dev && in.st_ino == out.st_ino) {
        throw Error("--plot: " + path_ + " is the history being read; name another file");
    }
}

void Plotter::Add(const PriceBar& bar, TimeOrder order) {
    // The choice is made once: after target_ is set, bars of other symbols fall through without
    // being kept.
    if (!target_) {
        if (wanted_ && bar.symbol != *wanted_) {
            return;
        }
        target_ = bar.symbol;
    }
    if (bar.symbol == *target_) {
        kept_.Add(bar, order);
    }
}

void Plotter::Draw(const RatioList& ratios, Mode mode, double offset, Scale scale,
                   const SwingResult& found, const SwingRule& rule, const std::string& symbol,
                   const std::optional<double>& confluence) {
    // The window's session builds the chart, so that the picture is the price view's.
    Session session;
    session.SetRatios("", ratios);
    session.SetScale(scale);
    SwingResult shown = found;
    shown.symbol = symbol;
    shown.lastBars = kept_.Take();
    session.SetHistory(LoadedHistory{file_, std::move(shown)}, offset);
    session.Calculate(mode, found.move.low.price, found.move.high.price, offset);
    PriceChart chart = session.PriceChartOf(FactsText(*session.Facts(), FactsWords{}), {},
                                            TriggersOf(found, rule));
    // The bars kept are the history's last: the legs' bars count from the first of them.
    const long first = found.bars - static_cast<long>(chart.bars.size());
    SetLegs(
        chart, found.legs, first,
        confluence ? ZonesOf(found.legs, ratios, *confluence, scale) : std::vector<LevelZone>{});
    chart = LastBarsOf(chart, DefaultShownBars(chart));
    const std::string svg = SvgOf(LayoutPriceChart(chart, 1000, 600, &EstimatedTextWidth));
    if (path_ == "-") {
        Output out(stdout, PrintStyle{});  // a picture, not rows
        out << svg;
        out.Finish();
        return;
    }
    // Whole or not at all: a full disk leaves the picture that was there.
    ReplaceFile(path_, svg);
}

}  // namespace kestova::cli
