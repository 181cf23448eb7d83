// SPDX-License-Identifier: GPL-3.0-or-later
#include "input.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "error.h"
#include "messages.h"
#include "text/text_check.h"

namespace kestova::cli {

Input OpenInput(const std::string& path) {
    if (path == "-") {
        return {std::unique_ptr<std::FILE, Input::Closer>(stdin), "standard input"};
    }
    Input input{std::unique_ptr<std::FILE, Input::Closer>(std::fopen(path.c_str(), "rb")), path};
    if (!input.file) {
        throw CannotRead(path, std::strerror(errno));
    }
    return input;
}

void RequireReadableFile(const std::string& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    struct stat st {};
    const int error = fd < 0 ? errno : ::fstat(fd, &st) != 0 ? errno : 0;
    if (fd >= 0) {
        ::close(fd);
    }
    if (error != 0 || S_ISDIR(st.st_mode)) {
        throw CannotRead(path, std::strerror(error ? error : EISDIR));
    }
}

std::optional<std::string> EncodingOf(const Input& input, const std::optional<std::string>& asked) {
    if (asked) {
        return asked;
    }
    // The start of a regular file, read without moving the stream.
    const int fd = ::fileno(input.file.get());
    struct stat st {};
    if (fd < 0 || ::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        return std::nullopt;
    }
    std::string start(64 << 10, '\0');
    const ssize_t got = ::pread(fd, start.data(), start.size(), ::lseek(fd, 0, SEEK_CUR));
    if (got <= 0) {
        return std::nullopt;
    }
    start.resize(static_cast<size_t>(got));
    // The block may end inside a character.
    for (size_t cut = 0; cut < 4 && cut < start.size(); ++cut) {
        if (IsUtf8(std::string_view(start).substr(0, start.size() - cut))) {
            return std::nullopt;
        }
    }
    Say(input.name + " is not UTF-8 text: read as GB18030 (--encoding names another)");
    return "GB18030";
}

}  // namespace kestova::cli
