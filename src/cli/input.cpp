// SPDX-License-Identifier: GPL-3.0-or-later
#include "input.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <vector>

#include "base/error.h"
#include "base/text_check.h"
#include "messages.h"

namespace kestova::cli {

Input OpenInput(const std::string& path) {
    if (path == "-") {
        return {nullptr, std::unique_ptr<std::FILE, Input::Closer>(stdin), "standard input"};
    }
    Input input{nullptr, std::unique_ptr<std::FILE, Input::Closer>(std::fopen(path.c_str(), "rb")),
                path};
    if (!input.file) {
        throw CannotRead(path, std::strerror(errno));
    }
    return input;
}

namespace {

// Standard input as its first bytes show it: gzip unpacked as it comes, a zip archive kept in
// a scratch file of memory to be read as a file is (its list stands at its end), else text.
// The bytes are looked at in stdio's own buffer, so that text loses none of them.
Input StandardInputExport() {
    const int first = std::fgetc(stdin);
    if (first == EOF) {
        return OpenInput("-");
    }
    std::ungetc(first, stdin);
    const auto* ahead = reinterpret_cast<const unsigned char*>(stdin->_IO_read_ptr);
    const ptrdiff_t held = stdin->_IO_read_end - stdin->_IO_read_ptr;
    const std::string name = "standard input";
    if (held >= 2 && ahead[0] == 0x1F && ahead[1] == 0x8B) {
        return {nullptr, std::unique_ptr<std::FILE, Input::Closer>(GunzipOf(stdin).release()), name,
                true};
    }
    if (held >= 4 && std::memcmp(ahead, "PK\x03\x04", 4) == 0) {
        const int memory = ::memfd_create("kestova-stdin", MFD_CLOEXEC);
        if (memory < 0) {
            throw CannotRead(name, std::strerror(errno));
        }
        std::vector<char> block(1 << 20);
        for (size_t got; (got = std::fread(block.data(), 1, block.size(), stdin)) > 0;) {
            if (::write(memory, block.data(), got) != static_cast<ssize_t>(got)) {
                const int error = errno;
                ::close(memory);
                throw CannotRead(name, std::strerror(error));
            }
        }
        const std::string path = "/proc/self/fd/" + std::to_string(memory);
        std::shared_ptr<ZipReader> zip;
        try {
            zip = std::make_shared<ZipReader>(path);
        } catch (...) {
            ::close(memory);
            throw;
        }
        ::close(memory);  // the reader holds the archive open itself
        if (zip->Members().empty()) {
            throw CannotRead(name, "the zip archive holds no file");
        }
        std::unique_ptr<std::FILE, Input::Closer> member(zip->Open(0).release());
        return {zip, std::move(member), name + ":" + zip->Members().front(), true};
    }
    return OpenInput("-");
}

}  // namespace

Input OpenExport(const std::string& path) {
    struct stat st {};
    if (path == "-") {
        return StandardInputExport();
    }
    if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) {
        return OpenInput(path);
    }
    switch (PackingOf(path)) {
        case Packing::Gzip:
            return {nullptr, std::unique_ptr<std::FILE, Input::Closer>(OpenGzip(path).release()),
                    path, true};
        case Packing::Zip: {
            auto zip = std::make_shared<ZipReader>(path);
            if (zip->Members().empty()) {
                throw CannotRead(path, "the zip archive holds no file");
            }
            std::unique_ptr<std::FILE, Input::Closer> member(zip->Open(0).release());
            return {zip, std::move(member), path + ":" + zip->Members().front(), true};
        }
        case Packing::None:
            break;
    }
    return OpenInput(path);
}

void RequireReadableFile(const std::string& path) {
    // O_NONBLOCK lets a named pipe without a writer open at once instead of making the check wait.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    struct stat st {};
    // Keeps the reason before close() runs, since close() may overwrite errno.
    const int error = fd < 0 ? errno : ::fstat(fd, &st) != 0 ? errno : 0;
    if (fd >= 0) {
        ::close(fd);
    }
    // Opening a folder read-only succeeds, so only fstat() reveals it; error is then still 0 and
    // EISDIR supplies the reason.
    if (error != 0 || S_ISDIR(st.st_mode)) {
        throw CannotRead(path, std::strerror(error ? error : EISDIR));
    }
}

}  // namespace kestova::cli
