// SPDX-License-Identifier: GPL-3.0-or-later
#include "text/files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "error.h"

namespace kestova {

FileHandle OpenRegularFile(const std::string& path) {
    // Without O_NONBLOCK, opening a FIFO would wait for a writer.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        throw CannotRead(path, std::strerror(errno));
    }
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        const int error = errno;
        ::close(fd);
        throw CannotRead(path, S_ISDIR(st.st_mode) ? std::strerror(EISDIR)
                               : st.st_mode        ? "not a regular file"
                                                   : std::strerror(error));
    }
    // Reads block as usual from here.
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    std::FILE* in = ::fdopen(fd, "rb");
    if (!in) {
        const int error = errno;
        ::close(fd);
        throw CannotRead(path, std::strerror(error));
    }
    return FileHandle(in);
}

}  // namespace kestova
