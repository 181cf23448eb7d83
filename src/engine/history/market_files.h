// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "base/error.h"
#include "base/keyed_hash.h"
#include "history/history_layout.h"
#include "reading/packed_files.h"

// A market kept as many files, as trading software exports one symbol a file into a folder
// and vendors pack whole markets: the exports its paths name, in a stable order.
namespace kestova {

// One export of a market: a file (perhaps gzip), or a member of a zip archive.
struct ExportFile {
    std::string path;        // the file on disk
    std::string member;      // a zip archive's member; empty for a file
    size_t memberIndex = 0;  // the member's place among the archive's (ZipReader::Members)
    Packing packing = Packing::None;
    // As messages call it: "SH#600519.txt", "market.zip:SH#600519.txt".
    std::string Name() const;
    // The symbol a file of one instrument is taken to be where nothing in it says: the file
    // name's stem ("SH#600519.txt" is SH#600519; "600519.csv.gz" is 600519), in UTF-8 (a name
    // in GBK read as it), a member's backslashes taken as folders.
    std::string Stem() const;
};

// A symbol of a file of many or of a market, with its name where the file gives one.
struct SymbolName {
    std::string symbol;
    std::string name;                        // its latest, where the file gives one
    std::vector<std::string> formerNames{};  // the others its rows give, latest first
};

// The symbol a market's file of one instrument is read as, and its name: the code its title
// line starts with ("600519 贵州茅台 日线 前复权") and the name after it, else the file name's
// stem and no name.
SymbolName SymbolOfFile(const HistoryLayout& layout, const ExportFile& file);

// The exports `paths` name: a file as it is, a folder by every file in it and in the folders
// below (each folder's names in byte order, hidden ones passed over), a zip archive by its
// members in the archive's order; and what a folder holds that is no export it can read, each
// with its reason: a link that leads nowhere or back into the market (a loop), a subfolder that
// cannot be listed, a FIFO or a device, a damaged archive. Nothing is passed over without a
// word. Throws Error for a path named that cannot be read.
struct MarketListing {
    std::vector<ExportFile> exports;
    std::vector<Error> problems;
};
MarketListing ListMarket(const std::vector<std::string>& paths);
// ListMarket's exports, where the listing found no problem; else throws its first.
std::vector<ExportFile> ExportsOf(const std::vector<std::string>& paths);

// The reasons of a market's entries that are no export.
inline constexpr const char* kLinkLeadsNowhere = "a link that leads nowhere";
inline constexpr const char* kLinkLoop = "a link back to a folder of the market, a loop";

// Whether `paths` name a market of many files (several paths, a folder, or a zip archive of
// more than one member) rather than one export; the window and the command line both ask
// here. A zip archive that cannot be read is no market: its reading says what is wrong.
bool IsMarket(const std::vector<std::string>& paths);

// The symbols of a market's files, given file by file in the market's order. A symbol's rows
// come from one file of a market: a file holding a symbol an earlier file holds is a fault of
// the market, the same for the window and the command line.
class MarketSymbols {
public:
    // Room for `count` symbols in all.
    void Reserve(size_t count) { seen_.Reserve(count); }
    // Adds the symbols of `file` (their hashes); where one is the market's already, adds none
    // and gives the error that says so (ErrorKind::SymbolInTwoFiles).
    std::optional<Error> Add(const ExportFile& file, const std::vector<NameHash>& symbols);

private:
    NameHashSet seen_;
};

// Opens an export: a file as it is or unpacked from gzip, a zip archive's member through
// `zip`, which is opened on the member's archive where it holds no reader or one of another
// (a reader reads one member at a time: the stream lasts until its next Open or its end).
FileHandle OpenExportFile(const ExportFile& file, std::unique_ptr<ZipReader>& zip);

}  // namespace kestova
