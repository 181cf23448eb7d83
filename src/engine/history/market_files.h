// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>
#include <vector>

#include "text/compressed.h"

// A market kept as many files, as trading software exports one symbol a file into a folder
// and vendors pack whole markets: the exports its paths name, in a stable order.
namespace kestova {

// One export of a market: a file (perhaps gzip), or a member of a zip archive.
struct ExportFile {
    std::string path;    // the file on disk
    std::string member;  // a zip archive's member; empty for a file
    Packing packing = Packing::None;
    // As messages call it: "SH#600519.txt", "market.zip:SH#600519.txt".
    std::string Name() const;
    // The symbol a file of one instrument is taken to be where nothing in it says: the file
    // name's stem ("SH#600519.txt" is SH#600519; "600519.csv.gz" is 600519).
    std::string Stem() const;
};

// The exports `paths` name: a file as it is, a folder by every file in it and in the folders
// below (each folder's names in byte order, hidden ones passed over), a zip archive by its
// members in the archive's order. Throws Error for a path that cannot be read, naming it.
std::vector<ExportFile> ExportsOf(const std::vector<std::string>& paths);

// Whether `paths` name a market of many files (several paths, a folder, or a zip archive of
// more than one member) rather than one export.
bool IsMarketOfFiles(const std::vector<std::string>& paths, const std::vector<ExportFile>& exports);

// Opens an export that is a file (gzip unpacked); a zip archive's members are read through a
// ZipReader.
FileHandle OpenExportFile(const ExportFile& file);

}  // namespace kestova
