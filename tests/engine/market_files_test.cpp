// SPDX-License-Identifier: GPL-3.0-or-later
// Which paths name a market of many files, as the window and the command line both ask, and
// how a market's files are opened.
#include <gtest/gtest.h>
#include <zlib.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "history/market_files.h"
#include "packed_fixtures.h"
#include "reading/packed_files.h"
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

// A file's symbol is its name's stem in UTF-8: a zip member's folders written with backslashes
// are folders, and a name written in GBK (Chinese Windows' zip tools) is read as it.
// A market's file reads back as written: a small one read whole at once, one packed with gzip
// whatever its name, and a large one read as it streams.
TEST(ExportFile, AFolderFileReadsBackAsWritten) {
    testing_support::ScratchDir dir;
    std::string large;
    while (large.size() < (3u << 20)) {
        large += "2024-01-02,10.5,11,9.5,10.25\n";
    }
    const std::string small = "date,close\n2024-01-02,10\n";
    const auto plain = dir.Write("a.csv", small);
    const auto big = dir.Write("big.csv", large);
    const auto packed = dir.Path() / "packed.csv";
    const gzFile out = ::gzopen(packed.c_str(), "wb");
    ASSERT_NE(out, nullptr);
    ::gzwrite(out, small.data(), static_cast<unsigned>(small.size()));
    ::gzclose(out);
    for (const auto& [path, text] :
         {std::pair{plain, small}, std::pair{big, large}, std::pair{packed, small}}) {
        SCOPED_TRACE(path.string());
        std::unique_ptr<ZipReader> zip;
        const FileHandle in = OpenExportFile(ExportFile{path.string(), {}, 0, Packing::None}, zip);
        std::string read;
        char block[4096];
        for (size_t got; (got = std::fread(block, 1, sizeof block, in.get())) > 0;) {
            read.append(block, got);
        }
        EXPECT_FALSE(std::ferror(in.get()));
        EXPECT_EQ(read, text);
    }
}

TEST(ExportFile, TheStemOfAnyNameIsUtf8) {
    const struct {
        ExportFile file;
        std::string stem;
    } cases[] = {
        {{"m.zip", "\xCA\xFD\xBE\xDD\\600519.csv", 0, Packing::Zip}, "600519"},
        {{"m.zip", "\xC6\xBD\xB0\xB2.csv", 0, Packing::Zip}, "平安"},
        {{"/data/\xC6\xBD\xB0\xB2.txt", "", 0, Packing::None}, "平安"},
        {{"600519.csv.gz", "", 0, Packing::Gzip}, "600519"},
        {{"/data/\xFF\xFE.csv", "", 0, Packing::None}, "\uFFFD\uFFFD"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.file.Stem(), c.stem) << c.file.path << " " << c.file.member;
    }
}

}  // namespace
}  // namespace kestova
