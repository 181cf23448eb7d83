// SPDX-License-Identifier: GPL-3.0-or-later
#include "swing.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "error.h"

namespace kestova {

// The candidates for one extreme of a sliding window, in a ring that grows only as far as the
// window holds bars.
class ExtremeQueue {
public:
    // `bar` is the running index given by Add, by which a candidate is later found to have left
    // the window.
    struct Candidate {
        double price;
        long bar;
    };
    bool Empty() const { return size_ == 0; }
    // Needs a queue that is not empty.
    const Candidate& Front() const { return slots_[head_]; }
    void PushBack(const Candidate& c) {
        // In a full ring the slot after the last is the head itself, so it must grow before the
        // write.
        if (size_ == slots_.size()) {
            Grow();
        }
        slots_[Wrap(head_ + size_)] = c;
        ++size_;
    }
    template <typename P>
    void PopBackWhile(P pred) {
        while (size_ > 0 && pred(slots_[Wrap(head_ + size_ - 1)])) {
            --size_;
        }
    }
    template <typename P>
    void PopFrontWhile(P pred) {
        while (size_ > 0 && pred(slots_[head_])) {
            head_ = Wrap(head_ + 1);
            --size_;
        }
    }

private:
    // An index past the end goes round to the start (never more than one round past).
    size_t Wrap(size_t i) const { return i >= slots_.size() ? i - slots_.size() : i; }
    // Unrolls the ring so that the oldest candidate lands in slot 0, which is why head_ restarts
    // there. With 16 slots and head_ 5, the candidate at offset 11 is read from slot 0 and goes to
    // slot 11.
    void Grow() {
        std::vector<Candidate> larger(slots_.empty() ? 16 : slots_.size() * 2);
        for (size_t i = 0; i < size_; ++i) {
            larger[i] = slots_[Wrap(head_ + i)];
        }
        slots_.swap(larger);
        head_ = 0;
    }

    std::vector<Candidate> slots_;
    size_t head_ = 0;
    // Kept as a count, since head and tail positions alone could not tell a full ring from an
    // empty one.
    size_t size_ = 0;
};

LookbackSwing::LookbackSwing(long count)
    : count_(count),
      lows_(std::make_unique<ExtremeQueue>()),
      highs_(std::make_unique<ExtremeQueue>()) {}
// Defaulted here, where ExtremeQueue is complete, because destroying the owned queues needs its
// definition.
LookbackSwing::~LookbackSwing() = default;
LookbackSwing::LookbackSwing(LookbackSwing&&) noexcept = default;
LookbackSwing& LookbackSwing::operator=(LookbackSwing&&) noexcept = default;

// Keeps each queue sorted so that its front is the window's extreme: prices rise from front to
// back in lows_ and fall in highs_. With count_ 3 and lows 5, 7, 6, the 6 removes the 7 and leaves
// 5, 6; a fourth low of 8 is added and the 5 expires, so 6 is the lowest.
void LookbackSwing::Add(const PriceBar& bar) {
    using Candidate = ExtremeQueue::Candidate;
    const long index = bars_++;
    lastClose_ = bar.close;
    // Of equal extremes the later counts: an equal candidate gives way to the new one.
    lows_->PopBackWhile([&](const Candidate& c) { return c.price >= bar.low; });
    highs_->PopBackWhile([&](const Candidate& c) { return c.price <= bar.high; });
    if (count_ == 0) {
        // The whole history: only the extremes so far, with their dates.
        if (lows_->Empty()) {
            // Empty only at the first bar or when this bar's low displaced the one kept, so the
            // queue holds a single candidate in this mode.
            lows_->PushBack({bar.low, index});
            lowDate_ = bar.date;
        }
        if (highs_->Empty()) {
            highs_->PushBack({bar.high, index});
            highDate_ = bar.date;
        }
        return;
    }
    if (static_cast<long>(dates_.size()) < count_) {
        dates_.push_back(bar.date);
    } else {
        // The date of bar b lives in slot b % count_. With count_ 3, bar 4 overwrites the date of
        // bar 1, which the expiry below drops from the queues in the same call.
        dates_[static_cast<size_t>(index % count_)] = bar.date;
    }
    lows_->PushBack({bar.low, index});
    highs_->PushBack({bar.high, index});
    // The bar just pushed is inside the window, so expiry never empties a queue and Result can
    // rely on Front.
    lows_->PopFrontWhile([&](const Candidate& c) { return c.bar <= index - count_; });
    highs_->PopFrontWhile([&](const Candidate& c) { return c.bar <= index - count_; });
}

std::optional<SwingResult> LookbackSwing::Result() const {
    if (bars_ == 0) {
        return std::nullopt;
    }
    auto date = [&](long bar, const std::string& whole) {
        return count_ == 0 ? whole : dates_[static_cast<size_t>(bar % count_)];
    };
    SwingResult result;
    const auto& low = lows_->Front();
    const auto& high = highs_->Front();
    result.move.low = {low.price, date(low.bar, lowDate_), low.bar};
    result.move.high = {high.price, date(high.bar, highDate_), high.bar};
    // When one bar holds both extremes, the direction is Up.
    result.move.direction = low.bar <= high.bar ? Direction::Up : Direction::Down;
    result.lastClose = lastClose_;
    result.bars = bars_;
    return result;
}

// With the newest bar first, the window is simply the first count_ rows, so a running minimum and
// maximum do without queues.
void NewestFirstLookbackSwing::Add(const PriceBar& bar) {
    const long row = bars_++;
    if (row == 0) {
        lastClose_ = bar.close;
    }
    // Later rows are still counted above, because Result needs the total to turn rows into bar
    // numbers.
    if (count_ != 0 && row >= count_) {
        return;
    }
    // Of equal extremes the later counts: here the one nearer the top of the file.
    if (row == 0 || bar.low < low_.price) {
        low_ = {bar.low, bar.date, row};
    }
    if (row == 0 || bar.high > high_.price) {
        high_ = {bar.high, bar.date, row};
    }
}

std::optional<SwingResult> NewestFirstLookbackSwing::Result() const {
    if (bars_ == 0) {
        return std::nullopt;
    }
    SwingResult result;
    result.move.low = low_;
    result.move.high = high_;
    // Rows count from the newest bar, bar numbers from the oldest: of 10 bars, row 0 becomes bar 9
    // and row 9 becomes bar 0.
    result.move.low.bar = bars_ - 1 - low_.bar;
    result.move.high.bar = bars_ - 1 - high_.bar;
    result.move.direction =
        result.move.low.bar <= result.move.high.bar ? Direction::Up : Direction::Down;
    result.lastClose = lastClose_;
    result.bars = bars_;
    return result;
}

// Follows legs from pivot_, where the current leg began, to extreme_, its furthest price so far. A
// leg is completed once price turns back from the extreme by fraction_. Bars must arrive oldest
// first.
void ZigzagSwing::Add(const PriceBar& bar) {
    const long index = bars_++;
    lastClose_ = bar.close;
    const SwingPoint low{bar.low, bar.date, index};
    const SwingPoint high{bar.high, bar.date, index};
    switch (trend_) {
        case Trend::Unknown:
            if (index == 0 || low.price <= firstLow_.price) {
                firstLow_ = low;
            }
            if (index == 0 || high.price >= firstHigh_.price) {
                firstHigh_ = high;
            }
            // The low must lie on an earlier bar than the high, as the order within one bar is
            // unknown. With fraction_ 0.1, a low of 100 on bar 0 and a high of 112 on bar 1 start
            // a rise.
            if (firstLow_.bar < firstHigh_.bar &&
                firstHigh_.price >= firstLow_.price * (1 + fraction_)) {
                trend_ = Trend::Rising;
                pivot_ = firstLow_;
                extreme_ = firstHigh_;
            } else if (firstHigh_.bar < firstLow_.bar &&
                       firstLow_.price <= firstHigh_.price * (1 - fraction_)) {
                trend_ = Trend::Falling;
                pivot_ = firstHigh_;
                extreme_ = firstLow_;
            }
            break;
        // A bar that only ties the extreme is checked for the turn first: the turn ends the leg
        // at the earlier extreme; without a turn the later of equal extremes counts.
        case Trend::Rising:
            // A new high extends the leg and rules out a turn on the same bar, however low that
            // bar went.
            if (high.price > extreme_.price) {
                extreme_ = high;
            } else if (low.price <= extreme_.price * (1 - fraction_)) {
                // With fraction_ 0.1 and an extreme of 120, a low of 107 is below 108 and ends the
                // rise. The old extreme becomes the pivot of the fall, and this bar's low its
                // first extreme.
                completed_ = Swing{pivot_, extreme_, Direction::Up};
                pivot_ = extreme_;
                extreme_ = low;
                trend_ = Trend::Falling;
            } else if (high.price == extreme_.price) {
                extreme_ = high;
            }
            break;
        case Trend::Falling:
            if (low.price < extreme_.price) {
                extreme_ = low;
            } else if (high.price >= extreme_.price * (1 + fraction_)) {
                // Swing takes the low first, so in a fall the extreme precedes the pivot.
                completed_ = Swing{extreme_, pivot_, Direction::Down};
                pivot_ = extreme_;
                extreme_ = high;
                trend_ = Trend::Rising;
            } else if (low.price == extreme_.price) {
                extreme_ = low;
            }
            break;
    }
}

std::optional<SwingResult> ZigzagSwing::Result() const {
    if (!completed_) {
        return std::nullopt;
    }
    SwingResult result;
    result.move = *completed_;
    // The leg since the last turn, not yet confirmed by a turn of its own.
    result.inProgress = trend_ == Trend::Rising ? Swing{pivot_, extreme_, Direction::Up}
                                                : Swing{extreme_, pivot_, Direction::Down};
    result.lastClose = lastClose_;
    result.bars = bars_;
    return result;
}

SymbolSwing::SymbolSwing(const SwingRule& rule) : rule_(rule) {}

// Creates the one calculator that Add and Result will use; a zigzag percentage takes precedence
// over the lookback.
void SymbolSwing::Start(TimeOrder order) {
    order_ = order;
    if (rule_.zigzagPercent) {
        zigzag_.emplace(*rule_.zigzagPercent);
    } else if (order == TimeOrder::NewestFirst) {
        newestFirst_.emplace(rule_.lookback);
    } else {
        lookback_.emplace(rule_.lookback);
    }
}

void SymbolSwing::Add(const PriceBar& bar, TimeOrder order) {
    if (order_ == TimeOrder::Unknown) {
        if (order == TimeOrder::Unknown) {
            // Held until a later bar reveals the order. There is room for one such bar: a second
            // of unknown order would replace it.
            first_ = bar;
            return;
        }
        Start(order);
        if (first_) {
            // order_ is known by now, so this inner call goes straight to the calculator and the
            // held bar precedes the current one.
            Add(*first_, order);
            first_.reset();
        }
    }
    if (order_ == TimeOrder::OldestFirst) {
        if (zigzag_) {
            zigzag_->Add(bar);
        } else {
            lookback_->Add(bar);
        }
    } else if (zigzag_) {
        // A zigzag depends on the direction of time, so these bars are kept, all of them, for
        // Result to replay from the oldest.
        newestFirstBars_.push_back(bar);
    } else {
        newestFirst_->Add(bar);
    }
}

std::optional<SwingResult> SymbolSwing::Result() {
    if (order_ == TimeOrder::Unknown) {
        if (!first_) {
            return std::nullopt;
        }
        const PriceBar only = *first_;
        first_.reset();
        // A lone bar has no order to detect; either would do, and oldest first is used.
        Start(TimeOrder::OldestFirst);
        Add(only, TimeOrder::OldestFirst);
    }
    if (zigzag_) {
        for (auto it = newestFirstBars_.rbegin(); it != newestFirstBars_.rend(); ++it) {
            zigzag_->Add(*it);
        }
        // Cleared so that another call to Result does not add the same bars twice.
        newestFirstBars_.clear();
        return zigzag_->Result();
    }
    return lookback_ ? lookback_->Result() : newestFirst_->Result();
}

namespace {

// Only a regular file: a FIFO or a device would keep the reader waiting.
std::FILE* OpenRegularFile(const std::string& path) {
    // O_NONBLOCK makes opening a FIFO return at once instead of waiting for a writer, so the type
    // check below is reached.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        throw Error("Cannot read " + path + ": " + std::strerror(errno));
    }
    // Zeroed so that a mode of 0 after a failed fstat selects the system's error text below.
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        // Saved before close, which may change errno.
        const int error = errno;
        ::close(fd);
        throw Error("Cannot read " + path + ": " +
                    (S_ISDIR(st.st_mode) ? std::strerror(EISDIR)
                     : st.st_mode        ? "not a regular file"
                                         : std::strerror(error)));
    }
    // On success the stream owns the descriptor, and fclose closes both.
    std::FILE* in = ::fdopen(fd, "rb");
    if (!in) {
        ::close(fd);
        throw Error("Cannot read " + path + ": " + std::strerror(errno));
    }
    return in;
}

SwingResult FirstSymbolSwingIn(std::FILE* in, const std::string& path, long lookback,
                               const HistoryOptions& options) {
    HistoryReader reader(in, path, options);
    SymbolSwing swing(SwingRule{lookback, std::nullopt});
    PriceBar bar;
    std::optional<std::string> symbol;
    while (reader.Next(bar)) {
        // Stops at the first change of symbol, so rows further down are not read into the swing.
        if (symbol && bar.symbol != *symbol) {
            break;
        }
        symbol = bar.symbol;
        // The order is asked for after each bar is read, as the reader may not know it at the
        // first.
        swing.Add(bar, reader.Order());
    }
    const std::optional<SwingResult> result = swing.Result();
    if (!result) {
        throw Error(path + " holds no bar");
    }
    return *result;
}

}  // namespace

SwingResult FirstSymbolSwing(const std::string& path, long lookback) {
    struct Closer {
        void operator()(std::FILE* f) const { std::fclose(f); }
    };
    const std::unique_ptr<std::FILE, Closer> in(OpenRegularFile(path));
    // Exports of Chinese trading software are GB18030: a file that is not UTF-8 is read again
    // in that encoding.
    bool notUtf8 = false;
    try {
        return FirstSymbolSwingIn(in.get(), path, lookback, {});
    } catch (const EncodingError&) {
        notUtf8 = true;
    } catch (const BadRow& bad) {
        // A bad row that is not an encoding problem is final; one that is leads to the second
        // pass.
        if (!bad.notUtf8) {
            throw Error(path + ", line " + std::to_string(bad.line) + ": " + bad.message);
        }
        notUtf8 = true;
    }
    if (notUtf8) {
        // The first pass has moved the stream, and both passes share it.
        std::rewind(in.get());
    }
    try {
        // Each pass builds its own reader and SymbolSwing, so bars taken before the encoding
        // failure do not carry over.
        return FirstSymbolSwingIn(in.get(), path, lookback, {std::string("GB18030"), {}});
    } catch (const BadRow& bad) {
        throw Error(path + ", line " + std::to_string(bad.line) + ": " + bad.message);
    }
}

}  // namespace kestova
