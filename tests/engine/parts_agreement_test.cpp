// SPDX-License-Identifier: GPL-3.0-or-later
// When a file read in parts on threads must be read again on one thread.
#include <gtest/gtest.h>

#include <vector>

#include "history/parts_agreement.h"

namespace kestova {
namespace {

NameHash Symbol(const char* name) {
    return HashOfName(name);
}

TEST(PartsAgreement, APartThatOneThreadWouldHaveReadOtherwiseDisagrees) {
    const std::vector<NameHash> ab{Symbol("A"), Symbol("B")};
    const std::vector<NameHash> cd{Symbol("C"), Symbol("D")};
    const std::vector<NameHash> bc{Symbol("B"), Symbol("C")};
    struct Case {
        const char* name;
        bool dayOrderSettled;
        bool skipBad;
        std::vector<PartReading> parts;
        std::vector<bool> agreed;  // asked in order, up to the first that disagrees
    };
    const Case cases[] = {
        {"symbols of their own", true, false, {{.symbols = &ab}, {.symbols = &cd}}, {true, true}},
        {"a symbol that comes back",
         true,
         false,
         {{.symbols = &ab}, {.symbols = &bc}},
         {true, false}},
        {"day-order dates, order unknown", false, false, {{.sawDayOrderDates = true}}, {false}},
        {"day-order dates, order settled", true, false, {{.sawDayOrderDates = true}}, {true}},
        {"two parts decide the encoding alike",
         true,
         false,
         {{.encoding = TextEncoding::Utf8, .encodingDecidedAt = 5},
          {.encoding = TextEncoding::Utf8, .encodingDecidedAt = 900}},
         {true, true}},
        {"a later part decides otherwise",
         true,
         false,
         {{.encoding = TextEncoding::Utf8, .encodingDecidedAt = 5},
          {},
          {.encoding = TextEncoding::Gb18030, .encodingDecidedAt = 900}},
         {true, true, false}},
        {"a bad row first in the first part", true, false, {{.badRowFirst = true}}, {true}},
        {"a bad row first in a later part ends the run",
         true,
         false,
         {{}, {.badRowFirst = true}},
         {true, false}},
        {"passed over after a quiet end", true, true, {{}, {.badRowFirst = true}}, {true, true}},
        {"passed over after an end that said something",
         true,
         true,
         {{.endSaid = true}, {.badRowFirst = true}},
         {true, false}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PartsAgreement agreement(c.dayOrderSettled, c.skipBad);
        for (size_t i = 0; i < c.parts.size(); ++i) {
            EXPECT_EQ(agreement.ReadAsOneThread(c.parts[i]), c.agreed[i]) << "part " << i;
        }
    }
}

}  // namespace
}  // namespace kestova
