// SPDX-License-Identifier: GPL-3.0-or-later
#include "swings/retracements.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "swings/swing.h"

namespace kestova {
namespace {

// The q-th quantile of sorted values, between the two nearest ranks (numpy's "linear").
double Quantile(const std::vector<double>& sorted, double q) {
    const double position = q * static_cast<double>(sorted.size() - 1);
    const auto lower = static_cast<size_t>(std::floor(position));
    const size_t upper = std::min(lower + 1, sorted.size() - 1);
    return sorted[lower] +
           (position - static_cast<double>(lower)) * (sorted[upper] - sorted[lower]);
}

}  // namespace

RetracementTally::RetracementTally(RetracementRule rule)
    : rule_(std::move(rule)),
      reached_(rule_.ratios.size()),
      held_(rule_.ratios.size()),
      broken_(rule_.ratios.size()),
      after_(rule_.ratios.size()) {}

void RetracementTally::Leg(const Swing& leg, long confirmedAt, double closeThen) {
    const bool up = leg.direction == Direction::Up;
    const double start = up ? leg.low.price : leg.high.price;
    const double end = up ? leg.high.price : leg.low.price;
    if (lastExtent_ && *lastExtent_ > 0) {
        const double depth = std::fabs(end - start) / *lastExtent_;
        depths_.push_back(depth);
        Waiting waiting{confirmedAt + rule_.after, closeThen, lastSign_, {}};
        for (size_t k = 0; k < rule_.ratios.size(); ++k) {
            const double r = rule_.ratios[k];
            reached_[k] += depth >= r - rule_.tolerance;
            broken_[k] += depth > r + rule_.tolerance;
            if (std::fabs(depth - r) <= rule_.tolerance) {
                ++held_[k];
                waiting.held.push_back(k);
            }
        }
        if (!waiting.held.empty() && closeThen != 0) {
            waiting_.push_back(std::move(waiting));
        }
    }
    lastExtent_ = std::fabs(end - start);
    lastSign_ = up ? 1 : -1;
}

void RetracementTally::Bar(long index, double close) {
    // The waiting bars come in order: the first is the next to be reached.
    size_t done = 0;
    while (done < waiting_.size() && waiting_[done].at <= index) {
        const Waiting& w = waiting_[done];
        const double move = w.sign * (close - w.from) / w.from * 100;
        for (const size_t k : w.held) {
            after_[k].push_back(move);
        }
        ++done;
    }
    waiting_.erase(waiting_.begin(), waiting_.begin() + static_cast<long>(done));
}

void RetracementTally::Merge(const RetracementTally& other) {
    depths_.insert(depths_.end(), other.depths_.begin(), other.depths_.end());
    for (size_t k = 0; k < rule_.ratios.size() && k < other.rule_.ratios.size(); ++k) {
        reached_[k] += other.reached_[k];
        held_[k] += other.held_[k];
        broken_[k] += other.broken_[k];
        after_[k].insert(after_[k].end(), other.after_[k].begin(), other.after_[k].end());
    }
}

std::optional<std::array<double, 3>> RetracementTally::Quartiles() const {
    if (depths_.empty()) {
        return std::nullopt;
    }
    std::vector<double> sorted = depths_;
    std::sort(sorted.begin(), sorted.end());
    return std::array<double, 3>{Quantile(sorted, 0.25), Quantile(sorted, 0.5),
                                 Quantile(sorted, 0.75)};
}

std::vector<RetracementTally::RatioCounts> RetracementTally::Ratios() const {
    std::vector<RatioCounts> counts;
    for (size_t k = 0; k < rule_.ratios.size(); ++k) {
        RatioCounts c{reached_[k], held_[k], broken_[k], std::nullopt, std::nullopt};
        if (c.reached > 0) {
            c.heldShare = static_cast<double>(c.held) / static_cast<double>(c.reached);
        }
        if (!after_[k].empty()) {
            std::vector<double> sorted = after_[k];
            std::sort(sorted.begin(), sorted.end());
            c.medianAfter = Quantile(sorted, 0.5);
        }
        counts.push_back(c);
    }
    return counts;
}

}  // namespace kestova
