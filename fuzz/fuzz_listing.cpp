// SPDX-License-Identifier: GPL-3.0-or-later
// The listing of a market's folder over any tree the bytes build: files, folders, hidden
// names, links that loop, lead nowhere or out of the tree. Every export listed is a regular
// file or a member of a zip archive, in byte order of the paths within each folder, none twice;
// what cannot be listed throws Error, never crashes.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "base/error.h"
#include "history/market_files.h"

namespace fs = std::filesystem;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const fs::path root = [] {
        char name[] = "/tmp/kestova-fuzz-listing-XXXXXX";
        return fs::path(::mkdtemp(name));
    }();
    std::error_code ignored;
    fs::remove_all(root / "m", ignored);
    fs::create_directories(root / "m");
    std::vector<fs::path> folders{root / "m"};
    // Each pair of bytes: what to make, and its name's letter, in a folder made before.
    for (size_t i = 0; i + 1 < size && i < 64; i += 2) {
        const fs::path& in = folders[data[i + 1] % folders.size()];
        const std::string name = std::string(1, static_cast<char>('a' + data[i + 1] % 8)) +
                                 (data[i] & 0x40 ? ".csv" : "");
        const fs::path path = in / ((data[i] & 0x80) ? "." + name : name);
        switch (data[i] % 5) {
            case 0:
                if (const int fd =
                        ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NONBLOCK, 0600);
                    fd >= 0) {
                    ::close(fd);
                }
                break;
            case 1:
                if (fs::create_directory(path, ignored)) {
                    folders.push_back(path);
                }
                break;
            case 2:
                fs::create_symlink(folders[data[i] % folders.size()], path, ignored);  // loops
                break;
            case 3:
                fs::create_symlink(root / "nowhere", path, ignored);
                break;
            default:
                ::mkfifo(path.c_str(), 0600);
                break;
        }
    }
    try {
        const std::vector<kestova::ExportFile> exports =
            kestova::ExportsOf({(root / "m").string()});
        std::set<std::string> seen;
        for (const kestova::ExportFile& e : exports) {
            struct stat st {};
            if (::stat(e.path.c_str(), &st) != 0 || !S_ISREG(st.st_mode) ||
                !seen.insert(e.Name()).second) {
                std::abort();
            }
        }
    } catch (const kestova::Error&) {
    }
    return 0;
}
