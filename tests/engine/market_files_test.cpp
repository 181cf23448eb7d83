// SPDX-License-Identifier: GPL-3.0-or-later
// Which paths name a market of many files, as the window and the command line both ask.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "history/market_files.h"
#include "packed_fixtures.h"
#include "test_support.h"

namespace kestova {
namespace {

TEST(MarketFiles, SeveralPathsAFolderOrAnArchiveOfManyAreAMarket) {
    testing_support::ScratchDir dir;
    const std::string csv = "date,close\n2024-01-02,10\n";
    const std::string one = dir.Write("600519.csv", csv).string();
    const std::string other = dir.Write("000001.csv", csv).string();
    std::filesystem::create_directories(dir.Path() / "folder");
    const std::string folder = (dir.Path() / "folder").string();
    const std::string archiveOfOne = (dir.Path() / "one.zip").string();
    testing_support::WriteZip(archiveOfOne, {{"600519.csv", csv}});
    const std::string archiveOfTwo = (dir.Path() / "two.zip").string();
    testing_support::WriteZip(archiveOfTwo, {{"600519.csv", csv}, {"000001.csv", csv}});
    const std::string damaged = dir.Write("damaged.zip", "PK\x03\x04 and no more").string();
    struct Case {
        const char* name;
        std::vector<std::string> paths;
        bool market;
    };
    const Case cases[] = {
        {"one file", {one}, false},
        {"two files", {one, other}, true},
        {"a folder, even an empty one", {folder}, true},
        {"a zip archive of one export", {archiveOfOne}, false},
        {"a zip archive of two", {archiveOfTwo}, true},
        {"a damaged archive, which its reading refuses", {damaged}, false},
        {"standard input", {"-"}, false},
        {"a path that is not there", {(dir.Path() / "gone.csv").string()}, false},
        {"nothing", {}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(IsMarket(c.paths), c.market);
    }
}

}  // namespace
}  // namespace kestova
