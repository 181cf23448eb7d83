// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "history/kept_bars.h"
#include "session/session.h"

// A move picked by hand, remembered for its file and symbol, and found again on the bars of a
// later reading: only on the same bars, never on other prices written under the same dates (a
// file saved over with another stock's history).
namespace kestova {

// One end: its bar's date as the file writes it, the end of the bar it takes (a move may run
// from one high to another), and the bar's high and low, which tell the same bar from another
// of that date.
struct RememberedEnd {
    std::string date;
    bool atHigh = false;
    // Nothing in a move remembered before its bars' prices were.
    std::optional<double> barHigh;
    std::optional<double> barLow;
    friend bool operator==(const RememberedEnd&, const RememberedEnd&) = default;
};
struct RememberedMove {
    RememberedEnd low;
    RememberedEnd high;
    friend bool operator==(const RememberedMove&, const RememberedMove&) = default;
};

// The move whose ends are `ends` on `bars`, as it is remembered.
RememberedMove MoveToRemember(const std::vector<PriceBarShown>& bars,
                              const Session::MoveEnds& ends);

// A remembered move found on the bars of a reading.
struct FoundMove {
    enum class Fit {
        Same,         // its ends on their bars: `ends`
        NotKept,      // a date among bars no longer kept (a file grown since): the move read
        OtherPrices,  // a bar of that date with other prices, or prices never remembered
    };
    Fit fit = Fit::NotKept;
    Session::MoveEnds ends;
};
FoundMove FindRememberedMove(const RememberedMove& move, const std::vector<PriceBarShown>& bars);

}  // namespace kestova
