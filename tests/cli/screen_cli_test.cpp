// SPDX-License-Identifier: GPL-3.0-or-later
// Screens of a market: the symbols whose price stands near a level (--near), or whose close
// crossed one lately (--crossed).
#include <string>
#include <vector>

#include "cli_fixture.h"

namespace kestova::cli_testing {
namespace {

// Three rises from 10 to 20 that pulled back to 15.1, 17 and 15.05: with the ratios 0.382,
// 0.5 and 0.618 the pullback levels are 16.18, 15 and 13.82.
const std::string kThreeRises =
    "代码,名称,日期,开盘,最高,最低,收盘\n"
    "A,甲,2024-01-01,10,10,10,10\n"
    "A,甲,2024-01-02,10,20,10,20\n"
    "A,甲,2024-01-03,20,20,15.1,15.1\n"
    "B,乙,2024-01-01,10,10,10,10\n"
    "B,乙,2024-01-02,10,20,10,20\n"
    "B,乙,2024-01-03,20,20,17,17\n"
    "C,丙,2024-01-01,10,10,10,10\n"
    "C,丙,2024-01-02,10,20,10,20\n"
    "C,丙,2024-01-03,20,20,15.05,15.05\n";

// Splits at each newline and drops it. A final newline adds no empty last entry, so "a\nb\n" and
// "a\nb" both give two lines and empty text gives none; the row counts below rely on this, with a
// CSV header counting as a line.
std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    for (size_t start = 0; start < text.size();) {
        const size_t end = text.find('\n', start);
        lines.push_back(text.substr(start, end - start));
        // Without a newline left, `end` is npos: substr above has already taken the rest, and npos
        // + 1 would wrap to 0 and start the text over without end.
        start = end == std::string::npos ? text.size() : end + 1;
    }
    return lines;
}

// Fixes the ratios so that the expected levels hold whatever the program's defaults are. `more`
// goes last, so the caller's final argument stays at the back.
std::vector<std::string> Args(const std::string& file, std::vector<std::string> more) {
    std::vector<std::string> args{"--history", file, "--ratios", "0.382,0.5,0.618"};
    args.insert(args.end(), more.begin(), more.end());
    return args;
}

// The distance is level minus price, and its percentage is taken of the price: for A, 15 - 15.1 is
// -0.1, and -0.1 / 15.1 is -0.66 %. A price above its level thus has a negative distance. B's
// nearest level is 0.82 away from 17, too far for 1 %.
TEST_F(CliTest, NearListsTheSymbolsWithinPercentOfALevel) {
    const std::string file = Write("market.csv", kThreeRises).string();
    const Result csv = Run(Args(file, {"--near", "1"}));
    EXPECT_EQ(csv.status, 0) << csv.err;
    // The file's names stand beside the codes.
    EXPECT_EQ(csv.out,
              "symbol,name,mode,ratio,level,price,distance,distance_pct,side\n"
              "A,甲,pullback,0.5,15,15.1,-0.09999999999999964,-0.6622516556291367,above\n"
              "C,丙,pullback,0.5,15,15.05,-0.05000000000000071,-0.33222591362126713,above\n");
    // Nearest first, in JSON lines too; a wider screen takes B (17 is 4.8 % above 16.18).
    const Result sorted =
        Run(Args(file, {"--near", "5", "--sort", "distance", "--format", "jsonl"}));
    EXPECT_EQ(sorted.status, 0) << sorted.err;
    const std::vector<std::string> rows = Lines(sorted.out);
    ASSERT_EQ(rows.size(), 3u);
    // rfind with position 0 matches only at the start of the row. The order goes by size without
    // the sign: C at 0.33 %, A at 0.66 %, B at 4.8 %.
    EXPECT_EQ(rows[0].rfind(
                  "{\"symbol\":\"C\",\"name\":\"丙\",\"mode\":\"pullback\",\"ratio\":\"0.5\"", 0),
              0u);
    EXPECT_EQ(rows[1].rfind("{\"symbol\":\"A\"", 0), 0u);
    EXPECT_EQ(rows[2].rfind(
                  "{\"symbol\":\"B\",\"name\":\"乙\",\"mode\":\"pullback\",\"ratio\":\"0.382\"", 0),
              0u);
    EXPECT_NE(rows[2].find("\"side\":\"above\"}"), std::string::npos);
    // --price places one price for every symbol; --mode chooses the levels.
    const Result rebound =
        Run(Args(file, {"--near", "0.5", "--mode", "rebound", "--price", "13.8"}));
    // The header and three rows: every symbol rose from 10 to 20, so 13.8 lies 0.02 (0.14 %) under
    // the same rebound level, 10 + 0.382 * 10 = 13.82, for each.
    EXPECT_EQ(Lines(rebound.out).size(), 4u) << rebound.out;
    EXPECT_NE(rebound.out.find("B,乙,rebound,0.382,13.82,13.8,"), std::string::npos);
    EXPECT_NE(rebound.out.find(",below\n"), std::string::npos);
}

// A stock renamed goes by its latest name, whichever way round the file runs and wherever
// --as-of stops the reading.
TEST_F(CliTest, ARenamedSymbolGoesByItsLatestName) {
    const std::string oldestFirst = Write("renamed.csv",
                                          "代码,名称,日期,开盘,最高,最低,收盘\n"
                                          "A,清华甲,2024-01-01,10,10,10,10\n"
                                          "A,清华甲,2024-01-02,10,20,10,20\n"
                                          "A,甲股份,2024-01-03,20,20,15.1,15.1\n")
                                        .string();
    const std::string newestFirst = Write("newest.csv",
                                          "代码,名称,日期,开盘,最高,最低,收盘\n"
                                          "A,甲股份,2024-01-03,20,20,15.1,15.1\n"
                                          "A,清华甲,2024-01-02,10,20,10,20\n"
                                          "A,清华甲,2024-01-01,10,10,10,10\n")
                                        .string();
    for (const std::string& file : {oldestFirst, newestFirst}) {
        const Result r = Run(Args(file, {"--near", "1"}));
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_NE(r.out.find("\nA,甲股份,pullback,0.5,15,15.1,"), std::string::npos) << r.out;
    }
    const Result before = Run(Args(oldestFirst, {"--near", "100", "--as-of", "2024-01-02"}));
    EXPECT_NE(before.out.find("\nA,清华甲,"), std::string::npos) << before.out;
}

// One row a symbol, for its latest crossing. A falls from 20 to 15.1, through 16.18 but not 15.
// B's 17 stays above 16.18, so its crossing is the rise from 10 to 20 a bar earlier; that rise
// passes all three levels, and the row names the last one reached.
TEST_F(CliTest, CrossedNamesTheLevelTheDateAndTheWay) {
    const std::string file = Write("market.csv", kThreeRises).string();
    const Result r = Run(Args(file, {"--crossed", "2"}));
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out,
              "symbol,name,mode,ratio,level,date,close,direction\n"
              "A,甲,pullback,0.382,16.18,2024-01-03,15.1,down\n"
              "B,乙,pullback,0.382,16.18,2024-01-02,20,up\n"
              "C,丙,pullback,0.382,16.18,2024-01-03,15.05,down\n");
    // Within the last bar alone B crossed nothing; newest first, the same answer.
    std::string newestFirst = "代码,日期,开盘,最高,最低,收盘\n";
    const std::vector<std::string> lines = Lines(kThreeRises);
    // The test reads `i` before lowering it, so the body sees 9 down to 1 and leaves out the
    // header at 0.
    for (size_t i = lines.size(); i-- > 1;) {
        const std::string& l = lines[i];
        // Cuts the second field, the name, to match the header above: "A,甲,2024-01-03,..." becomes
        // "A,2024-01-03,...". The output then has no name column either.
        const size_t name = l.find(',') + 1;
        newestFirst += l.substr(0, name) + l.substr(l.find(',', name) + 1) + "\n";
    }
    const Result lastBar = Run(Args(Write("newest.csv", newestFirst).string(), {"--crossed", "1"}));
    EXPECT_EQ(lastBar.status, 0) << lastBar.err;
    // The header, A and C.
    EXPECT_EQ(Lines(lastBar.out).size(), 3u) << lastBar.out;
    EXPECT_NE(lastBar.out.find("C,pullback,0.382,16.18,2024-01-03,15.05,down\n"),
              std::string::npos);
    EXPECT_NE(lastBar.out.find("A,pullback,0.382,16.18,2024-01-03,15.1,down\n"), std::string::npos);
    EXPECT_EQ(lastBar.out.find("B,"), std::string::npos);
}

// A symbol without a move (no leg turned yet) leaves nothing behind for the next: B's closes
// (17, 18, 17) stay above its levels, and A's last close (16) is not B's.
TEST_F(CliTest, CrossedLooksAtTheSymbolsOwnClosesAlone) {
    const std::string file = Write("market.csv",
                                   "symbol,date,open,high,low,close\n"
                                   "A,2024-01-01,16,16.5,15.5,16\n"
                                   "A,2024-01-02,16,16.5,15.5,16\n"
                                   "A,2024-01-03,16,16.5,15.5,16\n"
                                   "A,2024-01-04,16,16.5,15.5,16\n"
                                   "B,2024-01-01,17,17.5,10,17\n"
                                   "B,2024-01-02,17,20,17,18\n"
                                   "B,2024-01-03,18,18,13,17\n")
                                 .string();
    const Result r = Run(Args(file, {"--crossed", "5", "--swing", "30", "--skip-bad"}));
    EXPECT_EQ(r.out, "") << "a crossing from A's close to B's";
    // Empty output would also result if B were refused, so no complaint may name it. One about A
    // is allowed.
    EXPECT_EQ(r.err.find("B:"), std::string::npos) << r.err;
}

TEST_F(CliTest, ScreensGiveTheSameRowsOnAnyNumberOfThreads) {
    std::string market = "symbol,date,open,high,low,close\n";
    // A fixed seed gives the same market on each run. It carries on from symbol to symbol, so they
    // differ though each starts at 50.
    unsigned seed = 31;
    for (int s = 0; s < 300; ++s) {
        double price = 50;
        for (int day = 1; day <= 28; ++day) {
            seed = seed * 1103515245u + 12345u;
            // Each step is between -5 % and +4.95 %. The cast comes before the subtraction because
            // an unsigned value below 100 would wrap around.
            price *= 1 + (static_cast<double>((seed >> 16) % 200) - 100) / 2000;
            const std::string p = std::to_string(price);
            market += "S" + std::to_string(s) + ",2024-02-" + (day < 10 ? "0" : "") +
                      std::to_string(day) + "," + p + "," + std::to_string(price * 1.01) + "," +
                      std::to_string(price * 0.99) + "," + p + "\n";
        }
    }
    const std::string file = Write("random.csv", market).string();
    for (const std::vector<std::string>& screen :
         {std::vector<std::string>{"--near", "1", "--sort", "distance"},
          std::vector<std::string>{"--crossed", "3", "--format", "jsonl"}}) {
        std::vector<std::string> args = Args(file, screen);
        // The job count must stay the last argument, since only args.back() changes between the
        // two runs.
        args.insert(args.end(), {"--jobs", "1"});
        const Result one = Run(args);
        ASSERT_EQ(one.status, 0) << one.err;
        // Guards against two empty outputs passing as equal.
        EXPECT_GT(Lines(one.out).size(), 10u);
        args.back() = "3";
        const Result three = Run(args);
        EXPECT_EQ(three.out, one.out) << screen[0];
        EXPECT_EQ(three.err, one.err);
    }
}

TEST_F(CliTest, AScreenAsksForWhatItNeeds) {
    const std::string file = Write("market.csv", kThreeRises).string();
    struct Case {
        std::vector<std::string> args;
        std::string message;
    } const cases[] = {
        {{"--low", "1", "--high", "2", "--near", "1"}, "--near screens a --history"},
        {Args(file, {"--near", "0"}), "--near takes a percentage above 0"},
        {Args(file, {"--crossed", "0"}), "--crossed takes a number of bars above 0"},
        {Args(file, {"--near", "1", "--crossed", "2"}),
         "--near and --crossed are two screens; give one"},
        {Args(file, {"--crossed", "2", "--sort", "distance"}),
         "--sort distance orders the rows of --near"},
        {Args(file, {"--near", "1", "--sort", "name"}), "unknown order 'name' (distance)"},
        {Args(file, {"--near", "1", "--format", "table"}),
         "a screen (--near, --crossed) writes a row per symbol: csv, tsv or jsonl"},
        {Args(file, {"--near", "1", "--mode", "all"}),
         "a screen takes one --mode (or the one that fits each move)"},
    };
    for (const Case& c : cases) {
        const Result r = Run(c.args);
        EXPECT_EQ(r.status, 2) << c.message;
        EXPECT_EQ(r.out, "");
        EXPECT_EQ(r.err.rfind("kestova-levels: " + c.message, 0), 0u) << r.err;
    }
}

}  // namespace
}  // namespace kestova::cli_testing
