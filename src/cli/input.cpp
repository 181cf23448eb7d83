// SPDX-License-Identifier: GPL-3.0-or-later
#include "input.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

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

Input OpenExport(const std::string& path) {
    struct stat st {};
    if (path == "-" || ::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) {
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

}  // namespace kestova::cli
