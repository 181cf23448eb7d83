// SPDX-License-Identifier: GPL-3.0-or-later
// kestova-levels on several threads writes, byte for byte, what one thread writes: random
// batches and histories, with and without bad rows, in CSV and JSON lines.

#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "cli_fixture.h"

namespace kestova::cli_testing {
namespace {

// A small deterministic generator, so that a failing file can be made again.
class Random {
public:
    explicit Random(unsigned seed) : state_(seed) {}
    unsigned Below(unsigned n) {
        state_ = state_ * 1103515245u + 12345u;
        return (state_ >> 16) % n;
    }
    bool Chance(unsigned percent) { return Below(100) < percent; }

private:
    unsigned state_;
};

// Pieces joined into one text (GCC 12 warns wrongly about "literal" + std::string chains).
std::string Join(std::initializer_list<std::string_view> pieces) {
    std::string text;
    for (const std::string_view piece : pieces) {
        text.append(piece);
    }
    return text;
}

std::string Number(Random& random) {
    return Join({std::to_string(10 + random.Below(90)), ".", std::to_string(random.Below(100))});
}

// A bad row, of the kinds that stop a run or are skipped.
std::string BadField(Random& random) {
    static const char* const kBad[] = {"x", "", "1e", "--", "-.", "1,2"};
    return kBad[random.Below(6)];
}

std::string RandomBatch(Random& random) {
    std::string file = random.Chance(80) ? "symbol,low,high,offset\n" : "";
    const unsigned rows = 1 + random.Below(60);
    for (unsigned i = 0; i < rows; ++i) {
        const std::string low = Number(random);
        const std::string offset =
            random.Chance(30) ? Join({",", std::to_string(random.Below(3))}) : "";
        file += Join({"S", std::to_string(i), ",", random.Chance(6) ? BadField(random) : low, ",",
                      std::to_string(100 + random.Below(50)), offset, "\n"});
    }
    return file;
}

std::string RandomHistory(Random& random) {
    std::string file = "symbol,date,high,low,close\n";
    const unsigned symbols = 1 + random.Below(6);
    for (unsigned s = 0; s < symbols; ++s) {
        const unsigned bars = 1 + random.Below(15);
        const bool newestFirst = random.Chance(30);
        for (unsigned b = 0; b < bars; ++b) {
            const unsigned day = newestFirst ? bars - b : b + 1;
            const double low = 10 + random.Below(40);
            const double high = low + random.Below(5);
            std::string highText = std::to_string(high);
            if (random.Chance(b == 0 ? 10 : 4)) {
                // A symbol's first row (then a part may begin at a bad row) or any other.
                highText = random.Chance(50) ? BadField(random) : std::to_string(low - 1);
            }
            file +=
                Join({"Q", std::to_string(s), ",2024-03-", day < 10 ? "0" : "", std::to_string(day),
                      ",", highText, ",", std::to_string(low), ",", std::to_string(low), "\n"});
        }
    }
    return file;
}

TEST_F(CliTest, RandomFilesGiveTheSameBytesOnAnyNumberOfThreads) {
    Random random(20261215);
    for (int round = 0; round < 48; ++round) {
        const bool batch = round % 2 == 0;
        const fs::path file =
            Write("random.csv", batch ? RandomBatch(random) : RandomHistory(random));
        for (const char* format : {"csv", "jsonl"}) {
            for (const bool skip : {false, true}) {
                SCOPED_TRACE(testing::Message() << "round " << round << ", " << format
                                                << (skip ? ", skipped" : "") << "\n"
                                                << Slurp(file));
                std::vector<std::string> args{batch ? "--batch" : "--history",
                                              file.string(),
                                              "--ratios",
                                              "0.382,0.5",
                                              "--format",
                                              format,
                                              "--jobs",
                                              "1"};
                if (skip) {
                    args.push_back("--skip-bad");
                }
                const Result one = Run(args);
                ASSERT_NE(one.status, -1);
                for (const char* jobs : {"2", "3"}) {
                    args[7] = jobs;
                    const Result many = Run(args);
                    EXPECT_EQ(many.status, one.status) << jobs;
                    EXPECT_EQ(many.out, one.out) << jobs;
                    EXPECT_EQ(many.err, one.err) << jobs;
                }
            }
        }
    }
}

}  // namespace
}  // namespace kestova::cli_testing
