// SPDX-License-Identifier: GPL-3.0-or-later
#include "history/market_files.h"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>

#include "error.h"

namespace kestova {
namespace {

namespace fs = std::filesystem;

void AddFile(const std::string& path, std::vector<ExportFile>& exports) {
    const Packing packing = PackingOf(path);
    if (packing != Packing::Zip) {
        exports.push_back({path, {}, packing});
        return;
    }
    ZipReader zip(path);
    for (const std::string& member : zip.Members()) {
        exports.push_back({path, member, Packing::Zip});
    }
}

void AddFolder(const fs::path& folder, std::vector<ExportFile>& exports, int depth) {
    if (depth > 32) {
        throw CannotRead(folder.string(), "folders nested more than 32 deep");
    }
    std::vector<fs::path> entries;
    std::error_code ec;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        if (it->path().filename().string().front() != '.') {
            entries.push_back(it->path());
        }
    }
    if (ec) {
        throw CannotRead(folder.string(), ec.message());
    }
    std::sort(entries.begin(), entries.end(),
              [](const fs::path& a, const fs::path& b) { return a.native() < b.native(); });
    for (const fs::path& entry : entries) {
        struct stat st {};
        // A link is followed; one that leads nowhere, a FIFO or a device is passed over.
        if (::stat(entry.c_str(), &st) != 0) {
            continue;
        }
        if (S_ISDIR(st.st_mode)) {
            AddFolder(entry, exports, depth + 1);
        } else if (S_ISREG(st.st_mode)) {
            AddFile(entry.string(), exports);
        }
    }
}

}  // namespace

std::string ExportFile::Name() const {
    return member.empty() ? path : path + ":" + member;
}

std::string ExportFile::Stem() const {
    std::string name = fs::path(member.empty() ? path : member).filename().string();
    if (packing == Packing::Gzip && name.size() > 3 && name.ends_with(".gz")) {
        name.resize(name.size() - 3);
    }
    const size_t dot = name.rfind('.');
    return dot == std::string::npos || dot == 0 ? name : name.substr(0, dot);
}

std::vector<ExportFile> ExportsOf(const std::vector<std::string>& paths) {
    std::vector<ExportFile> exports;
    for (const std::string& path : paths) {
        struct stat st {};
        if (::stat(path.c_str(), &st) != 0) {
            throw CannotRead(path, std::strerror(errno));
        }
        if (S_ISDIR(st.st_mode)) {
            AddFolder(path, exports, 0);
        } else {
            AddFile(path, exports);
        }
    }
    return exports;
}

bool IsMarketOfFiles(const std::vector<std::string>& paths,
                     const std::vector<ExportFile>& exports) {
    if (paths.size() != 1) {
        return true;
    }
    struct stat st {};
    if (::stat(paths.front().c_str(), &st) == 0 && S_ISDIR(st.st_mode)) {
        return true;
    }
    return exports.size() > 1;
}

FileHandle OpenExportFile(const ExportFile& file) {
    return file.packing == Packing::Gzip ? OpenGzip(file.path) : OpenRegularFile(file.path);
}

}  // namespace kestova
