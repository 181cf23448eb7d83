// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <array>
#include <cstddef>
#include <optional>
#include <vector>

// How price met each ratio's level before: the retracements of a symbol's completed zigzag
// legs, each known only from the bar that confirmed it, so that nothing is looked ahead at.
namespace kestova {

struct Swing;

struct RetracementRule {
    std::vector<double> ratios;
    double tolerance = 0.02;  // in the ratio's units: 0.618 held from 0.598 to 0.638
    long after = 10;          // the bars after C's confirmation the close is measured over
};

// Every two successive completed legs A->B and B->C give one retracement of depth
// d = |C - B| / |B - A|. For each ratio r with the tolerance t, it reached the level where
// d >= r - t, held at it where |d - r| <= t (it turned there) and broke it where d > r + t.
// Where it held, the close `after` bars past the bar that confirmed C is measured against the
// close of that bar, in percent, positive where price went on the way A->B went.
class RetracementTally {
public:
    explicit RetracementTally(RetracementRule rule);

    // A leg completed, confirmed on bar `confirmedAt` whose close was `closeThen`.
    void Leg(const Swing& leg, long confirmedAt, double closeThen);
    // Every bar, in time order: the closes that retracements held wait for.
    void Bar(long index, double close);
    // Another symbol's retracements counted in (a market's total).
    void Merge(const RetracementTally& other);

    struct RatioCounts {
        long reached = 0;
        long held = 0;
        long broken = 0;
        std::optional<double> heldShare;    // held / reached
        std::optional<double> medianAfter;  // of the closes after the retracements that held
    };
    const RetracementRule& Rule() const { return rule_; }
    size_t Pairs() const { return depths_.size(); }
    // Every retracement's depth, in the order the legs came.
    const std::vector<double>& Depths() const { return depths_; }
    // The depths' quartiles, linearly interpolated as numpy's percentile does by default;
    // nothing without a retracement.
    std::optional<std::array<double, 3>> Quartiles() const;
    std::vector<RatioCounts> Ratios() const;

private:
    struct Waiting {
        long at;                   // the bar whose close is taken
        double from;               // the close of the confirming bar
        double sign;               // +1 after a rise A->B, -1 after a fall
        std::vector<size_t> held;  // the ratios the retracement held at
    };

    RetracementRule rule_;
    std::optional<double> lastExtent_;  // |B - A| of the last leg, B its end
    double lastSign_ = 1;
    std::vector<double> depths_;
    std::vector<long> reached_, held_, broken_;
    std::vector<std::vector<double>> after_;  // per ratio
    std::vector<Waiting> waiting_;            // in the order of their bars
};

}  // namespace kestova
