// SPDX-License-Identifier: GPL-3.0-or-later
#include "history/market_files.h"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <optional>
#include <set>
#include <utility>

#include "base/error.h"
#include "base/text_check.h"
#include "history/text_evidence.h"

namespace kestova {
namespace {

namespace fs = std::filesystem;

// A file of a folder: a zip archive by its name (its members are listed now), any other file
// as it is, a gzip file found by its first bytes when it is read.
void AddFile(const std::string& path, std::vector<ExportFile>& exports, bool inFolder) {
    const bool zipName = path.size() > 4 && (path.ends_with(".zip") || path.ends_with(".ZIP"));
    const Packing packing = inFolder && !zipName ? Packing::None : PackingOf(path);
    if (packing != Packing::Zip) {
        exports.push_back({path, {}, 0, packing});
        return;
    }
    ZipReader zip(path);
    for (size_t i = 0; i < zip.Members().size(); ++i) {
        exports.push_back({path, zip.Members()[i], i, Packing::Zip});
    }
}

// A folder's listing under way: what it found, what it could not read, the folders it went
// into (by device and inode: a link back to one of them is a loop).
struct Listing {
    MarketListing& market;
    std::set<std::pair<dev_t, ino_t>> folders;
};

void AddFolder(const fs::path& folder, Listing& listing, int depth);

// An entry of a folder, as its listing says what it is (a link is followed).
void AddEntry(const fs::directory_entry& entry, Listing& listing, int depth) {
    const std::string path = entry.path().string();
    std::error_code error;
    if (entry.is_directory(error)) {
        AddFolder(entry.path(), listing, depth + 1);
    } else if (entry.is_regular_file(error)) {
        try {
            AddFile(path, listing.market.exports, true);
        } catch (const Error& e) {
            listing.market.problems.push_back(e);  // a damaged archive among the exports
        }
    } else if (entry.is_symlink(error) && !fs::exists(entry.path(), error)) {
        listing.market.problems.push_back(CannotRead(path, kLinkLeadsNowhere));
    } else {
        listing.market.problems.push_back(CannotRead(path, "not a regular file"));
    }
}

void AddFolder(const fs::path& folder, Listing& listing, int depth) {
    struct stat st {};
    if (::stat(folder.c_str(), &st) == 0 &&
        !listing.folders.insert({st.st_dev, st.st_ino}).second) {
        listing.market.problems.push_back(CannotRead(folder.string(), kLinkLoop));
        return;
    }
    if (depth > 32) {
        listing.market.problems.push_back(
            CannotRead(folder.string(), "folders nested more than 32 deep"));
        return;
    }
    std::vector<fs::directory_entry> entries;
    std::error_code ec;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        if (it->path().filename().string().front() != '.') {
            entries.push_back(*it);
        }
    }
    if (ec) {
        if (depth == 0) {
            throw CannotRead(folder.string(), ec.message());  // the market itself
        }
        listing.market.problems.push_back(CannotRead(folder.string(), ec.message()));
        return;
    }
    std::sort(entries.begin(), entries.end(),
              [](const auto& a, const auto& b) { return a.path().native() < b.path().native(); });
    for (const fs::directory_entry& entry : entries) {
        AddEntry(entry, listing, depth);
    }
}

}  // namespace

std::string ExportFile::Name() const {
    return member.empty() ? path : path + ":" + member;
}

namespace {

// A name of the file system or of an archive as UTF-8: as it is where it is UTF-8, else read
// as GB18030 (Chinese Windows names its files and zip members in it), else each byte outside
// ASCII as U+FFFD.
std::string NameAsUtf8(const std::string& name) {
    if (IsUtf8(name)) {
        return name;
    }
    if (std::optional<std::string> chinese = FromGb18030(name)) {
        return *chinese;
    }
    std::string text;
    for (const char c : name) {
        text += static_cast<unsigned char>(c) < 0x80 ? std::string(1, c) : "\xEF\xBF\xBD";
    }
    return text;
}

}  // namespace

std::string ExportFile::Stem() const {
    // A member's name is in one encoding, read first: a GBK character may end in the byte of a
    // backslash, with which a member written on Windows names its folders. A path's folders may
    // be in another encoding than its file's name, which is read alone.
    std::string name;
    if (member.empty()) {
        name = NameAsUtf8(fs::path(path).filename().string());
    } else {
        std::string source = NameAsUtf8(member);
        std::replace(source.begin(), source.end(), '\\', '/');
        name = fs::path(source).filename().string();
    }
    if (packing == Packing::Gzip && name.size() > 3 && name.ends_with(".gz")) {
        name.resize(name.size() - 3);
    }
    const size_t dot = name.rfind('.');
    return dot == std::string::npos || dot == 0 ? name : name.substr(0, dot);
}

SymbolName SymbolOfFile(const HistoryLayout& layout, const ExportFile& file) {
    return layout.titleCode.empty() ? SymbolName{file.Stem(), {}}
                                    : SymbolName{layout.titleCode, layout.titleName};
}

MarketListing ListMarket(const std::vector<std::string>& paths) {
    MarketListing market;
    Listing listing{market, {}};
    for (const std::string& path : paths) {
        struct stat st {};
        if (::stat(path.c_str(), &st) != 0) {
            throw CannotRead(path, std::strerror(errno));
        }
        if (S_ISDIR(st.st_mode)) {
            AddFolder(path, listing, 0);
        } else {
            AddFile(path, market.exports, false);
        }
    }
    return market;
}

std::vector<ExportFile> ExportsOf(const std::vector<std::string>& paths) {
    MarketListing market = ListMarket(paths);
    if (!market.problems.empty()) {
        throw market.problems.front();
    }
    return std::move(market.exports);
}

bool IsMarket(const std::vector<std::string>& paths) {
    if (paths.size() != 1) {
        return paths.size() > 1;
    }
    const std::string& path = paths.front();
    struct stat st {};
    if (path == "-" || ::stat(path.c_str(), &st) != 0) {
        return false;
    }
    if (S_ISDIR(st.st_mode)) {
        return true;
    }
    try {
        return S_ISREG(st.st_mode) && PackingOf(path) == Packing::Zip &&
               ZipReader(path).Members().size() > 1;
    } catch (const Error&) {
        return false;
    }
}

FileHandle OpenExportFile(const ExportFile& file, std::unique_ptr<ZipReader>& zip) {
    if (!file.member.empty()) {
        if (!zip || zip->Path() != file.path) {
            zip = std::make_unique<ZipReader>(file.path);
        }
        return zip->Open(file.memberIndex);
    }
    if (file.packing == Packing::Gzip) {
        return OpenGzip(file.path);
    }
    // A small export (a symbol's few thousand rows) is read whole at once.
    constexpr size_t kReadWhole = 1 << 20;
    if (std::optional<std::string> small = ReadSmallFile(file.path, kReadWhole)) {
        // A file of a folder is a gzip file by its first bytes.
        if (PackingOfStart(std::string_view(*small).substr(0, 2)) == Packing::Gzip) {
            return OpenGzip(file.path);
        }
        return StreamOfBytes(std::move(*small), file.path);
    }
    FileHandle in = OpenRegularFile(file.path);
    // A file of a folder is a gzip file by its first bytes.
    char head[2] = {};
    const size_t got = std::fread(head, 1, sizeof head, in.get());
    if (PackingOfStart(std::string_view(head, got)) == Packing::Gzip) {
        return OpenGzip(file.path);
    }
    std::rewind(in.get());
    return in;
}

std::optional<Error> MarketSymbols::Add(const ExportFile& file,
                                        const std::vector<NameHash>& symbols) {
    for (size_t i = 0; i < symbols.size(); ++i) {
        if (seen_.Contains(symbols[i])) {
            return Error(ErrorKind::SymbolInTwoFiles,
                         file.Name() +
                             " holds a symbol a file before it holds: a symbol's rows come from "
                             "one file of a market",
                         {.file = file.Name()});
        }
    }
    for (const NameHash& symbol : symbols) {
        seen_.Insert(symbol);
    }
    return std::nullopt;
}

}  // namespace kestova
