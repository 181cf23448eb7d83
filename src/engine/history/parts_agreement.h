// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstddef>
#include <optional>
#include <vector>

#include "base/keyed_hash.h"
#include "history/text_evidence.h"

// A file read in parts, each on a thread of its own, gives what one thread reading it whole
// gives only where no part met what only the whole file settles. The parts are asked in the
// file's order; where one disagrees, the file is read again on one thread.
namespace kestova {

// What one part met that bears on it.
struct PartReading {
    bool sawDayOrderDates = false;  // dates such as 03/04/2024, whose day order a part may not see
    // The encoding the part decided, and the line where it did (0: the part met only ASCII, or
    // the file's start had decided it).
    TextEncoding encoding = TextEncoding::Undecided;
    long encodingDecidedAt = 0;
    bool badRowFirst = false;                        // a bad row came before the part's first bar
    bool endSaid = false;                            // its last symbol said something as it ended
    const std::vector<NameHash>* symbols = nullptr;  // its symbols, in the order they came
};

class PartsAgreement {
public:
    // `dayOrderSettled`: every part reads such dates alike (a date format, or the order the
    // file's start showed). `skipBad`: bad rows are passed over and said, not an end.
    PartsAgreement(bool dayOrderSettled, bool skipBad)
        : dayOrderSettled_(dayOrderSettled), skipBad_(skipBad) {}

    // Room for this many symbols in all.
    void Reserve(size_t symbols) { seen_.Reserve(symbols); }

    // Whether the next part was read as one thread reads it, given the parts asked before it:
    // its dates in the same day order; the encoding the part that met it first decided; a bad
    // row at its start not one that one thread would say before the symbol ending in the part
    // before (or, stopped, never); none of its symbols met in an earlier part.
    bool ReadAsOneThread(const PartReading& part);

private:
    bool dayOrderSettled_;
    bool skipBad_;
    size_t asked_ = 0;
    bool previousEndSaid_ = false;
    std::optional<TextEncoding> decided_;
    NameHashSet seen_;
};

}  // namespace kestova
