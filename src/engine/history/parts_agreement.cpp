// SPDX-License-Identifier: GPL-3.0-or-later
#include "history/parts_agreement.h"

#include <utility>

namespace kestova {

bool PartsAgreement::ReadAsOneThread(const PartReading& part) {
    const bool first = asked_++ == 0;
    const bool previousEndSaid = std::exchange(previousEndSaid_, part.endSaid);
    if (part.sawDayOrderDates && !dayOrderSettled_) {
        return false;
    }
    if (part.encodingDecidedAt != 0) {
        if (decided_ && *decided_ != part.encoding) {
            return false;
        }
        decided_ = part.encoding;
    }
    if (part.badRowFirst && !first && (!skipBad_ || previousEndSaid)) {
        return false;
    }
    if (part.symbols) {
        for (const NameHash& symbol : *part.symbols) {
            if (seen_.Contains(symbol)) {
                return false;
            }
            seen_.Insert(symbol);
        }
    }
    return true;
}

}  // namespace kestova
