// SPDX-License-Identifier: GPL-3.0-or-later
// A market as traders keep it: a folder of per-symbol exports, several files, gzip files and
// zip archives, each read as the one market file holding the same rows.

#include <iconv.h>
#include <sys/stat.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "cli_fixture.h"
#include "packed_fixtures.h"

namespace kestova::cli_testing {
namespace {

std::string ToGb18030(const std::string& utf8) {
    iconv_t cd = iconv_open("GB18030", "UTF-8");
    std::string out(utf8.size() * 2 + 16, '\0');
    char* in = const_cast<char*>(utf8.data());
    size_t inLeft = utf8.size();
    char* to = out.data();
    size_t outLeft = out.size();
    iconv(cd, &in, &inLeft, &to, &outLeft);
    iconv_close(cd);
    out.resize(out.size() - outLeft);
    return out;
}

// A symbol's export as a trading client writes it: GB18030, a title line naming the symbol,
// a tab-separated header over comma-separated rows with slashed dates, CRLF, a source line.
struct Export {
    std::string code;
    std::string name;
    std::vector<std::string> rows;  // date,open,high,low,close
};

std::string ClientExport(const Export& e) {
    std::string text = e.code + " " + e.name +
                       " 日线 前复权\r\n      日期\t    开盘\t    最高\t    最低\t    收盘\r\n";
    for (const std::string& row : e.rows) {
        text.append(row).append("\r\n");
    }
    text += "数据来源:交易软件\r\n";
    return ToGb18030(text);
}

std::vector<Export> Market() {
    std::vector<Export> market;
    for (int s = 0; s < 7; ++s) {
        Export e{std::to_string(600000 + 7 * s), "股票" + std::to_string(s), {}};
        double p = 10 + 3 * s;
        for (int d = 1; d <= 28; ++d) {
            const double o = p;
            p *= 1 + ((d * 7 + s * 3) % 11 - 5) / 100.0;
            char row[96];
            std::snprintf(row, sizeof row, "2024/02/%02d,%.2f,%.2f,%.2f,%.2f", d, o,
                          std::max(o, p) * 1.01, std::min(o, p) * 0.99, p);
            e.rows.emplace_back(row);
        }
        market.push_back(std::move(e));
    }
    return market;
}

// The one file holding the market's rows, in the order given.
std::string OneFile(const std::vector<Export>& market) {
    std::string text = "代码,名称,日期,开盘,最高,最低,收盘\n";
    for (const Export& e : market) {
        for (const std::string& row : e.rows) {
            text.append(e.code).append(",").append(e.name).append(",").append(row).append("\n");
        }
    }
    return text;
}

void WriteGzip(const fs::path& path, const std::string& content, size_t cutAt = std::string::npos) {
    testing_support::WriteGzip(path, content);
    if (cutAt != std::string::npos) {
        fs::resize_file(path, cutAt);
    }
}

using testing_support::WriteZip;

class Markets : public CliTest {
protected:
    // The market's exports in a folder, one file a symbol, named as the client names them.
    fs::path Folder(const std::vector<Export>& market) {
        const fs::path folder = scratch_.Path() / "exports";
        fs::create_directories(folder);
        for (const Export& e : market) {
            const std::string prefix = (e.code.back() - '0') % 2 == 0 ? "SH#" : "SZ#";
            std::ofstream(folder / (prefix + e.code + ".txt"), std::ios::binary) << ClientExport(e);
        }
        return folder;
    }
    // The market in the order the folder lists its files.
    static std::vector<Export> InFolderOrder(std::vector<Export> market) {
        std::sort(market.begin(), market.end(), [](const Export& a, const Export& b) {
            const auto prefix = [](const Export& e) {
                return (e.code.back() - '0') % 2 == 0 ? 0 : 1;
            };
            return std::pair(prefix(a), a.code) < std::pair(prefix(b), b.code);
        });
        return market;
    }
};

// A folder of exports reads as the one file holding the same rows: each file a symbol named
// by its title line, the files in the folder's order, on any number of threads; the same for
// the files named one by one, as a shell's glob names them.
TEST_F(Markets, AFolderOfExportsIsTheMarketFileOfTheSameRows) {
    const std::vector<Export> market = Market();
    const fs::path folder = Folder(market);
    const fs::path one = Write("market.csv", OneFile(InFolderOrder(market)));
    std::vector<std::string> files;
    for (const auto& entry : fs::directory_iterator(folder)) {
        files.push_back(entry.path().string());
    }
    std::sort(files.begin(), files.end());
    for (const char* format : {"csv", "jsonl"}) {
        const Result expected = Run({"--history", one.string(), "--format", format});
        ASSERT_EQ(expected.status, 0) << expected.err;
        for (const char* jobs : {"1", "2", "3"}) {
            SCOPED_TRACE(std::string(format) + ", --jobs " + jobs);
            const Result read =
                Run({"--history", folder.string(), "--format", format, "--jobs", jobs});
            EXPECT_EQ(read.status, 0) << read.err;
            EXPECT_EQ(read.out, expected.out);
            // What the readers passed over is said once for the market, not per file.
            EXPECT_EQ(read.err,
                      "kestova-levels: 14 lines of the files that are no rows (title, notes and "
                      "closing lines) passed over\n"
                      "kestova-levels: 7 files of 7 not UTF-8 text: read as GB18030 (--encoding "
                      "names another)\n");
        }
        std::vector<std::string> args = {"--history"};
        args.insert(args.end(), files.begin(), files.end());
        args.insert(args.end(), {"--format", format});
        EXPECT_EQ(Run(args).out, expected.out) << "the files named one by one";
    }
    // Screens of the folder: a row per symbol found, with the names the title lines give.
    const Result near = Run({"--history", folder.string(), "--near", "50"});
    EXPECT_EQ(near.status, 0) << near.err;
    EXPECT_EQ(near.out, Run({"--history", one.string(), "--near", "50"}).out);
}

// Files of one client's exports whose title is followed by notes of other lengths (a longer
// disclaimer in some) read as the others do: the layout found in one file is looked for past
// the lines that show it in the first.
TEST_F(Markets, ExportsWithLongerNotesBeforeTheirHeaderReadAsTheOthers) {
    const std::vector<Export> market = Market();
    const fs::path folder = Folder(market);
    for (const auto& [file, notes] :
         std::vector<std::pair<std::string, int>>{{"SZ#600007.txt", 30}, {"SH#600014.txt", 90}}) {
        std::ifstream in(folder / file, std::ios::binary);
        std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        std::string lines;
        for (int n = 1; n <= notes; ++n) {
            lines += ToGb18030("本数据仅供参考 第" + std::to_string(n) + "行\r\n");
        }
        text.insert(text.find("\r\n") + 2, lines);
        std::ofstream(folder / file, std::ios::binary) << text;
    }
    const fs::path one = Write("market.csv", OneFile(InFolderOrder(market)));
    const Result expected = Run({"--history", one.string(), "--format", "jsonl"});
    ASSERT_EQ(expected.status, 0) << expected.err;
    for (const char* jobs : {"1", "3"}) {
        SCOPED_TRACE(jobs);
        const Result read =
            Run({"--history", folder.string(), "--format", "jsonl", "--jobs", jobs});
        EXPECT_EQ(read.status, 0) << read.err;
        EXPECT_EQ(read.out, expected.out);
    }
}

// Packed: a gzip file is the file inside it, a zip archive of one export that export, and one
// of many the folder of them. Cut short, a gzip file is an error, never a shorter market.
TEST_F(Markets, PackedExportsReadAsTheirFiles) {
    const std::vector<Export> market = Market();
    const std::string text = OneFile(market);
    const fs::path plain = Write("market.csv", text);
    const Result expected = Run({"--history", plain.string(), "--format", "csv"});
    ASSERT_EQ(expected.status, 0) << expected.err;

    const fs::path gz = scratch_.Path() / "market.csv.gz";
    WriteGzip(gz, text);
    EXPECT_EQ(Run({"--history", gz.string(), "--format", "csv"}).out, expected.out);
    const fs::path one = scratch_.Path() / "one.zip";
    WriteZip(one, {{"market.csv", text}});
    EXPECT_EQ(Run({"--history", one.string(), "--format", "csv"}).out, expected.out);

    std::vector<std::pair<std::string, std::string>> members;
    for (const Export& e : market) {
        members.emplace_back(e.code + ".txt", ClientExport(e));
    }
    const fs::path many = scratch_.Path() / "many.zip";
    WriteZip(many, members);
    const Result archive = Run({"--history", many.string(), "--format", "csv"});
    EXPECT_EQ(archive.status, 0) << archive.err;
    EXPECT_EQ(archive.out, expected.out) << "members in the archive's order";

    const fs::path cut = scratch_.Path() / "cut.csv.gz";
    WriteGzip(cut, text + text.substr(text.find('\n') + 1), 600);
    const Result broken = Run({"--history", cut.string(), "--format", "csv", "--skip-bad"});
    EXPECT_EQ(broken.status, 2);
    EXPECT_NE(broken.err.find("Cannot read " + cut.string()), std::string::npos) << broken.err;
}

// A file of the market that is no export stops the run, named; with --skip-bad it is said and
// the others go on. Two files holding one symbol are refused: its rows would come apart.
TEST_F(Markets, AFileThatFailsIsNamedAndPassedOverWhenAsked) {
    const std::vector<Export> market = Market();
    const fs::path folder = Folder(market);
    const fs::path bad = folder / "SH#600001.txt";
    std::ofstream(bad, std::ios::binary) << std::string("\x01\x02\x00\x03 binary", 10);
    const Result stopped = Run({"--history", folder.string(), "--format", "csv"});
    EXPECT_EQ(stopped.status, 2);
    EXPECT_NE(stopped.err.find(bad.string() + " holds binary data"), std::string::npos)
        << stopped.err;
    const Result passed = Run({"--history", folder.string(), "--format", "csv", "--skip-bad"});
    EXPECT_EQ(passed.status, 1);
    EXPECT_NE(passed.err.find(bad.string() + " holds binary data"), std::string::npos)
        << passed.err;
    const fs::path one = Write("market.csv", OneFile(InFolderOrder(market)));
    EXPECT_EQ(passed.out, Run({"--history", one.string(), "--format", "csv"}).out);
    fs::remove(bad);

    // The same symbol in a second file (the client's export copied under another name).
    fs::copy_file(folder / "SZ#600007.txt", folder / "copy.txt");
    const Result twice = Run({"--history", folder.string(), "--format", "csv"});
    EXPECT_EQ(twice.status, 2);
    EXPECT_NE(twice.err.find("copy.txt holds a symbol a file before it holds"), std::string::npos)
        << twice.err;
}

// Within zip archives a symbol is one file's as in a folder: two members holding it, or an
// archive named twice, are refused at the later file, which --skip-bad passes over.
TEST_F(Markets, ASymbolInTwoMembersOfArchivesIsRefusedAsInAFolder) {
    const std::vector<Export> market = Market();
    const fs::path twice = scratch_.Path() / "twice.zip";
    WriteZip(twice, {{"a.txt", ClientExport(market[0])}, {"b.txt", ClientExport(market[0])}});
    const fs::path two = scratch_.Path() / "two.zip";
    WriteZip(two, {{"a.txt", ClientExport(market[0])}, {"b.txt", ClientExport(market[1])}});
    const fs::path first = scratch_.Path() / "first";
    fs::create_directories(first);
    std::ofstream(first / "a.txt", std::ios::binary) << ClientExport(market[0]);
    const struct {
        std::vector<std::string> paths;
        std::string refused;     // the file named
        std::string passedOver;  // the market as read without it
    } cases[] = {
        {{twice.string()}, twice.string() + ":b.txt", first.string()},
        {{two.string(), two.string()}, two.string() + ":a.txt", two.string()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.refused);
        std::vector<std::string> args{"--history"};
        args.insert(args.end(), c.paths.begin(), c.paths.end());
        args.insert(args.end(), {"--format", "csv"});
        const Result stopped = Run(args);
        EXPECT_EQ(stopped.status, 2);
        EXPECT_NE(stopped.err.find(c.refused + " holds a symbol a file before it holds"),
                  std::string::npos)
            << stopped.err;
        args.push_back("--skip-bad");
        const Result passed = Run(args);
        EXPECT_EQ(passed.status, 1) << passed.err;
        EXPECT_EQ(passed.out, Run({"--history", c.passedOver, "--format", "csv"}).out);
    }
}

// What a market's folder holds that is no export is named with its reason, never dropped
// without a word: it stops the market, or with --skip-bad it is said and passed over. An empty
// file is a symbol without bars, said.
TEST_F(Markets, WhatAFolderHoldsThatIsNoExportIsNamed) {
    struct Case {
        const char* name;
        void (*make)(const fs::path& folder);
        const char* entry;
        const char* reason;
    };
    const Case cases[] = {
        {"a link that leads nowhere",
         [](const fs::path& folder) { fs::create_symlink("/nowhere/at/all", folder / "gone.csv"); },
         "gone.csv", "a link that leads nowhere"},
        {"a link loop",
         [](const fs::path& folder) {
             fs::create_directories(folder / "sub");
             fs::create_symlink("..", folder / "sub" / "back");
         },
         "back", "a loop"},
        {"a FIFO", [](const fs::path& folder) { ::mkfifo((folder / "pipe.csv").c_str(), 0600); },
         "pipe.csv", "not a regular file"},
        {"a damaged archive",
         [](const fs::path& folder) {
             std::ofstream(folder / "broken.zip", std::ios::binary) << "PK\x03\x04 and no more";
         },
         "broken.zip", "zip archive"},
    };
    const std::vector<Export> market = Market();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path folder = Folder(market);
        c.make(folder);
        const Result stopped = Run({"--history", folder.string(), "--format", "csv"});
        EXPECT_EQ(stopped.status, 2);
        EXPECT_NE(stopped.err.find(c.entry), std::string::npos) << stopped.err;
        EXPECT_NE(stopped.err.find(c.reason), std::string::npos) << stopped.err;
        EXPECT_NE(stopped.err.find("--skip-bad passes over such files"), std::string::npos)
            << stopped.err;
        const Result passed = Run({"--history", folder.string(), "--format", "csv", "--skip-bad"});
        EXPECT_EQ(passed.status, 1) << passed.err;
        EXPECT_NE(passed.err.find(std::string(c.entry)), std::string::npos) << passed.err;
        EXPECT_NE(passed.out.find(market.front().code), std::string::npos) << "the others read";
        fs::remove_all(folder);
    }
    const fs::path folder = Folder(market);
    std::ofstream(folder / "SZ#000000.txt", std::ios::binary);  // empty
    const Result empty = Run({"--history", folder.string(), "--format", "csv"});
    EXPECT_EQ(empty.status, 0) << empty.err;
    EXPECT_NE(empty.err.find("SZ#000000.txt is empty: no bars"), std::string::npos) << empty.err;
}

// The symbols of a JSON document that is an array of objects; nothing where it is no such
// document.
std::optional<std::vector<std::string>> ArraySymbols(const std::string& text) {
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(QByteArray::fromStdString(text), &error);
    if (error.error != QJsonParseError::NoError || !document.isArray()) {
        return std::nullopt;
    }
    std::vector<std::string> symbols;
    for (const QJsonValue& item : document.array()) {
        symbols.push_back(item.toObject()["symbol"].toString().toStdString());
    }
    return symbols;
}

// A market as JSON is one document: an array of its symbols' objects, in the market's order,
// whatever the threads; closed when the run stops at a bad file too.
TEST_F(Markets, AMarketAsJsonIsOneArray) {
    const std::vector<Export> market = Market();
    const fs::path folder = Folder(market);
    const std::vector<Export> ordered = InFolderOrder(market);
    for (const char* jobs : {"1", "3"}) {
        SCOPED_TRACE(jobs);
        const Result r = Run({"--history", folder.string(), "--format", "json", "--jobs", jobs});
        EXPECT_EQ(r.status, 0) << r.err;
        std::vector<std::string> codes;
        for (const Export& e : ordered) {
            codes.push_back(e.code);
        }
        EXPECT_EQ(ArraySymbols(r.out), codes) << r.out;
    }
    std::ofstream(folder / "SZ#999999.txt", std::ios::binary) << "no prices here\n";
    const Result stopped = Run({"--history", folder.string(), "--format", "json"});
    EXPECT_EQ(stopped.status, 2);
    EXPECT_TRUE(ArraySymbols(stopped.out)) << stopped.out;

    const fs::path empty = scratch_.Path() / "nothing";
    fs::create_directories(empty);
    std::ofstream(empty / "a.txt", std::ios::binary) << "no prices here\n";
    const Result none = Run({"--history", empty.string(), "--format", "json", "--skip-bad"});
    EXPECT_EQ(ArraySymbols(none.out), std::vector<std::string>{}) << none.out;
}

// A zip member is checked at its end against the archive's own record of it: a damaged byte,
// a recorded size that ends early, a password are each refused, naming the member; never a
// wrong or a shorter reading.
TEST_F(Markets, AZipMemberIsReadWholeAndRightOrRefused) {
    std::string rows = "date,open,high,low,close\n";
    for (int day = 1; day <= 28; ++day) {
        rows.append("2024-02-").append(day < 10 ? "0" : "").append(std::to_string(day));
        rows.append(day == 20 ? ",110,117.89,100,112\n" : ",110,115,100,112\n");
    }
    struct Case {
        const char* name;
        void (*spoil)(std::string& bytes);
        const char* said;
    };
    const Case cases[] = {
        {"a damaged byte",
         [](std::string& bytes) { bytes.replace(bytes.find("117.89"), 6, "917.89"); },
         "damaged or cut short"},
        {"a recorded size that ends early",
         [](std::string& bytes) {
             // The central directory's uncompressed size (offset 24 of its entry), cut to 60 %.
             const size_t entry = bytes.find("PK\x01\x02");
             uint32_t size = 0;
             std::memcpy(&size, bytes.data() + entry + 24, 4);
             size = size * 6 / 10;
             std::memcpy(bytes.data() + entry + 24, &size, 4);
             const size_t local = bytes.find("PK\x03\x04");
             std::memcpy(bytes.data() + local + 22, &size, 4);
         },
         "damaged or cut short"},
        {"a password",
         [](std::string& bytes) {
             bytes[bytes.find("PK\x03\x04") + 6] |= 1;
             bytes[bytes.find("PK\x01\x02") + 8] |= 1;
         },
         "encrypted"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path archive = scratch_.Path() / "spoilt.zip";
        fs::remove(archive);
        WriteZip(archive, {{"600519.csv", rows}}, 0);
        std::string bytes = Slurp(archive);
        c.spoil(bytes);
        std::ofstream(archive, std::ios::binary | std::ios::trunc) << bytes;
        const Result r = Run({"--history", archive.string(), "--format", "csv"});
        EXPECT_EQ(r.status, 2) << r.out;
        EXPECT_NE(r.err.find("600519.csv"), std::string::npos) << r.err;
        EXPECT_NE(r.err.find(c.said), std::string::npos) << r.err;
        EXPECT_EQ(r.out.find("917.89"), std::string::npos);
    }
    // Unspoilt, the same archive reads.
    const fs::path archive = scratch_.Path() / "whole.zip";
    WriteZip(archive, {{"600519.csv", rows}}, 0);
    EXPECT_EQ(Run({"--history", archive.string(), "--format", "csv"}).status, 0);
}

}  // namespace
}  // namespace kestova::cli_testing
