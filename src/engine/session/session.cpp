// SPDX-License-Identifier: GPL-3.0-or-later
#include "session/session.h"

#include "base/error.h"
#include "numbers/number_format.h"
#include "picture/move_chart.h"

namespace kestova {

std::string FactsText(const MoveFacts& facts, const FactsWords& words) {
    std::string text = facts.from ? words.projection : words.modes[static_cast<size_t>(facts.mode)];
    if (!facts.from && facts.scale == Scale::Log &&
        (facts.mode == Mode::Rebound || facts.mode == Mode::Pullback)) {
        text.append(" ").append(words.log);
    }
    auto add = [&](const std::string& word, const std::string& value) {
        text.append("  ").append(word).append(" ").append(value);
    };
    // A history's prices with the decimals its file writes them with, thousands grouped as
    // the picture's other prices are; others as they are.
    const auto price = [&](double v) {
        return facts.decimals > 0 ? FormatLevel(v, facts.decimals) : ShortestText(v);
    };
    add(words.low, price(facts.low));
    add(words.high, price(facts.high));
    add(words.offset, ShortestText(facts.offset));
    if (facts.from) {
        add(words.from, price(*facts.from));
    }
    if (facts.source) {
        add(words.file, facts.source->file);
        if (!facts.source->symbol.empty()) {
            add(words.symbol, facts.source->symbol);
        }
        add(words.lowDate, facts.source->lowDate);
        add(words.highDate, facts.source->highDate);
    }
    return text;
}

Session::Session() {
    // Goes through SetRatios so that levels_ has one entry per ratio from the start.
    SetRatios(std::string(kDefaultRatioText), ParseRatioList(kDefaultRatioText));
}

void Session::SetRatios(std::string text, RatioList list) {
    ratioText_ = std::move(text);
    ratios_ = std::move(list);
    ClearLevels();
}

void Session::Calculate(Mode mode, double low, double high, double offset) {
    // Set here and not in Compute, so a mode chosen by ModeForMove for a history does not count as
    // the user's pick.
    lastPicked_ = mode;
    Compute(mode, low, high, offset);
}

void Session::Compute(Mode mode, double low, double high, double offset) {
    from_.reset();
    low_ = low;
    high_ = high;
    offset_ = offset;
    levels_ = LevelValues(mode, ratios_.values, low, high, offset, scale_);
    computed_ = mode;
}

void Session::SetScale(Scale scale) {
    if (computed_ && !from_) {  // a projection is the same on both
        // Computed first: a refused scale leaves the levels as they were.
        std::vector<double> levels =
            LevelValues(*computed_, ratios_.values, low_, high_, offset_, scale);
        levels_ = std::move(levels);
    }
    scale_ = scale;
}

void Session::ClearLevels() {
    // Sized anew from the list, since SetRatios may have just changed the number of ratios.
    levels_.assign(ratios_.values.size(), 0);
    computed_.reset();
    from_.reset();
}

void Session::Project(PickedEnd from, double offset) {
    if (!history_ || !move_ || from.bar >= history_->swing.lastBars.size()) {
        throw Error("no move to project");
    }
    const double start = from.PriceOn(history_->swing.lastBars[from.bar]);
    levels_ = ProjectionValues(ratios_.values, move_->low.price, move_->high.price, start,
                               move_->direction == Direction::Up, offset);
    low_ = move_->low.price;
    high_ = move_->high.price;
    offset_ = offset;
    computed_ = ModeForMove();
    from_ = start;
    fromEnd_ = from;
}

Mode Session::ModeForMove() const {
    if (lastPicked_) {
        return *lastPicked_;
    }
    return FittingMode(move_ ? move_->direction : Direction::Up);
}

// Needs move_ to be set; SetHistory and PickMove both fill it just before the call.
void Session::ComputeMove(double offset) {
    Compute(ModeForMove(), move_->low.price, move_->high.price, offset);
}

void Session::SetHistory(LoadedHistory history, double offset) {
    ++historyGeneration_;
    move_ = history.swing.move;
    history_ = std::move(history);
    picked_.reset();
    ForgetMoveChanges();
    ComputeMove(offset);
}

void Session::UseReadMove(double offset) {
    if (!history_) {
        return;
    }
    if (picked_) {
        undo_.push_back(picked_);
        redo_.clear();
    }
    ApplyMove(std::nullopt, offset);
}

void Session::PickMove(PickedEnd first, PickedEnd second, double offset, bool continues) {
    const std::optional<MoveEnds> before = picked_;
    PickMove(first, second, offset);
    if (!continues || undo_.empty()) {
        undo_.push_back(before);
    }
    redo_.clear();
}

bool Session::UndoMove(double offset) {
    return StepMove(undo_, redo_, offset);
}

bool Session::RedoMove(double offset) {
    return StepMove(redo_, undo_, offset);
}

bool Session::StepMove(std::vector<std::optional<MoveEnds>>& from,
                       std::vector<std::optional<MoveEnds>>& to, double offset) {
    if (from.empty() || !history_) {
        return false;
    }
    to.push_back(picked_);
    ApplyMove(from.back(), offset);
    from.pop_back();
    return true;
}

void Session::ForgetMoveChanges() {
    undo_.clear();
    redo_.clear();
}

void Session::ApplyMove(const std::optional<MoveEnds>& ends, double offset) {
    if (ends) {
        PickMove(ends->low, ends->high, offset);
        return;
    }
    move_ = history_->swing.move;
    picked_.reset();
    ComputeMove(offset);
}

std::optional<Session::MoveEnds> Session::EndsOnBars() const {
    if (!history_ || !move_) {
        return std::nullopt;
    }
    if (picked_) {
        return picked_;
    }
    const long start = FirstKeptBar();
    const long low = move_->low.bar - start;
    const long high = move_->high.bar - start;
    if (low < 0 || high < 0) {
        return std::nullopt;
    }
    return MoveEnds{{static_cast<size_t>(low), false}, {static_cast<size_t>(high), true}};
}

long Session::FirstKeptBar() const {
    if (!history_) {
        return 0;
    }
    return history_->swing.bars - static_cast<long>(history_->swing.lastBars.size());
}

int Session::PriceDecimals() const {
    if (!history_) {
        return 0;
    }
    const long first = move_ ? std::min(move_->low.bar, move_->high.bar) - FirstKeptBar() : 0;
    return DecimalsOfMove(history_->swing.lastBars, first);
}

void Session::PickMove(PickedEnd first, PickedEnd second, double offset) {
    if (!history_) {
        throw Error("no price history to pick a move on");
    }
    const SwingResult& swing = history_->swing;
    const std::vector<PriceBarShown>& bars = swing.lastBars;
    if (first.bar >= bars.size() || second.bar >= bars.size()) {
        throw Error("the picked bar is not among the bars kept");
    }
    const long start = FirstKeptBar();
    auto point = [&](const PickedEnd& end) {
        return SwingPoint{end.PriceOn(bars[end.bar]), bars[end.bar].date,
                          start + static_cast<long>(end.bar), bars[end.bar].moment};
    };
    SwingPoint a = point(first);
    SwingPoint b = point(second);
    if (b.price < a.price) {
        std::swap(a, b);
        std::swap(first, second);
    }
    picked_ = MoveEnds{first, second};
    Swing move{std::move(a), std::move(b), Direction::Up};
    move.direction = move.low.bar <= move.high.bar ? Direction::Up : Direction::Down;
    move_ = std::move(move);
    ComputeMove(offset);
}

std::optional<MoveFacts> Session::Facts() const {
    if (!computed_) {
        return std::nullopt;
    }
    MoveFacts facts{*computed_, low_, high_, offset_, std::nullopt, scale_, from_};
    if (history_ && move_ && move_->low.price == low_ && move_->high.price == high_) {
        // The ends' dates as the window writes them, where their bars are kept.
        const std::vector<PriceBarShown>& bars = history_->swing.lastBars;
        const long start = FirstKeptBar();
        const auto date = [&](const SwingPoint& end) {
            const long at = end.bar - start;
            return at >= 0 && static_cast<size_t>(at) < bars.size() &&
                           bars[static_cast<size_t>(at)].date == end.date
                       ? ShownDate(bars[static_cast<size_t>(at)])
                       : end.date;
        };
        facts.source =
            MoveSource{history_->file, history_->swing.symbol, date(move_->low), date(move_->high)};
        facts.decimals = PriceDecimals();
    }
    return facts;
}

PriceChart Session::PriceChartOf(std::string caption, PictureWords words,
                                 const std::optional<MoveTriggers>& triggers) const {
    PriceChart chart;
    static_cast<PriceChartMarks&>(chart) =
        PriceMarksOf(std::move(caption), std::move(words), triggers);
    if (history_ && move_) {
        chart.bars = history_->swing.lastBars;
    }
    return chart;
}

PriceChartMarks Session::PriceMarksOf(std::string caption, PictureWords words,
                                      const std::optional<MoveTriggers>& triggers) const {
    if (!history_ || !move_) {
        return {};
    }
    PriceChartMarks chart = MarksOfMove(history_->swing.lastBars, history_->swing.bars, *move_);
    chart.labels = ratios_.labels;
    if (computed_) {
        chart.levels = levels_;
        for (const double ratio : ratios_.values) {
            chart.drawn.push_back(from_ || GivesPrice(*computed_, ratio));
        }
    }
    if (picked_) {
        chart.lowBar = static_cast<long>(picked_->low.bar);
        chart.highBar = static_cast<long>(picked_->high.bar);
    }
    if (from_ && fromEnd_ && computed_) {
        chart.fromBar = static_cast<long>(fromEnd_->bar);
        chart.fromPrice = *from_;
    }
    // A close beyond the move's first end breaks it; the rule's own prices where it has them.
    const bool up = move_->direction == Direction::Up;
    chart.marks.push_back(
        {triggers ? triggers->breaksAt : (up ? move_->low.price : move_->high.price),
         words.breaks});
    if (triggers && triggers->confirmsAt) {
        chart.marks.push_back({*triggers->confirmsAt, words.confirms});
    }
    if (triggers && triggers->extendsAt) {
        chart.marks.push_back({*triggers->extendsAt, words.extends});
    }
    chart.averages = {5, 10, 20};
    chart.caption = std::move(caption);
    chart.words = std::move(words);
    chart.logScale = scale_ == Scale::Log;
    return chart;
}

}  // namespace kestova
