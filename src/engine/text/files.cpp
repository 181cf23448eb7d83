// SPDX-License-Identifier: GPL-3.0-or-later
#include "text/files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <optional>

#include "error.h"

namespace kestova {

// The kind is checked on the open descriptor, not on the path, so the file that was checked is the
// one that is read, even if the name is given to another file meanwhile.
FileHandle OpenRegularFile(const std::string& path) {
    // Without O_NONBLOCK, opening a FIFO would wait for a writer.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        throw CannotRead(path, std::strerror(errno));
    }
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        // Saved before close, which may change errno.
        const int error = errno;
        ::close(fd);
        // A mode still at 0 means fstat itself failed; only then does the saved errno hold the
        // reason.
        throw CannotRead(path, S_ISDIR(st.st_mode) ? std::strerror(EISDIR)
                               : st.st_mode        ? "not a regular file"
                                                   : std::strerror(error));
    }
    // Reads block as usual from here.
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    // On success the stream owns the descriptor and fclose closes it; on failure it must still be
    // closed by hand.
    std::FILE* in = ::fdopen(fd, "rb");
    if (!in) {
        const int error = errno;
        ::close(fd);
        throw CannotRead(path, std::strerror(error));
    }
    return FileHandle(in);
}

std::optional<std::string> WriteTemporary(const std::filesystem::path& path,
                                          std::string_view content) {
    // The temporary file goes into the same folder because a rename cannot cross file systems. A
    // bare name has no parent path and stands for the current folder.
    const std::filesystem::path folder = path.has_parent_path() ? path.parent_path() : ".";
    std::string hidden = ".";
    hidden.append(path.filename().string()).append(".XXXXXX");
    std::string tmpName = (folder / hidden).string();
    // mkstemp writes the letters it chose over the X's in `tmpName`, which from here on is the
    // real name.
    const int fd = ::mkstemp(tmpName.data());
    if (fd < 0) {
        return std::nullopt;
    }
    ::fcntl(fd, F_SETFD, FD_CLOEXEC);
    bool ok = true;
    size_t done = 0;
    while (ok && done < content.size()) {
        // A write may take fewer bytes than asked, so the loop goes on from `done`; a call
        // interrupted by a signal is repeated.
        const ssize_t n = ::write(fd, content.data() + done, content.size() - done);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        // Zero bytes written counts as a failure, or the loop might never end.
        ok = n > 0;
        done += ok ? static_cast<size_t>(n) : 0;
    }
    // mkstemp creates the file for its owner alone, so the mode has to be set explicitly before
    // the rename.
    struct stat st {};
    mode_t mode = 0;
    if (::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode)) {
        mode = st.st_mode & 07777;
    } else {
        // The mask can be read only by setting it, so it is put back at once. With a mask of 022 a
        // new file gets 0644.
        const mode_t mask = ::umask(0);
        ::umask(mask);
        mode = 0666 & ~mask;
    }
    // After the first failure the later steps are skipped, but close comes first in its own
    // expression and so runs in every case.
    ok = ok && ::fchmod(fd, mode) == 0;
    ok = ok && ::fsync(fd) == 0;
    ok = (::close(fd) == 0) && ok;
    if (!ok) {
        // Kept across the unlink, since the caller reads errno.
        const int error = errno;
        ::unlink(tmpName.c_str());
        errno = error;
        return std::nullopt;
    }
    return tmpName;
}

void SyncFolder(const std::filesystem::path& path) {
    const std::filesystem::path folder = path.has_parent_path() ? path.parent_path() : ".";
    // Failures are passed over: by now the rename has taken place and the new content is visible.
    if (const int dir = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC); dir >= 0) {
        ::fsync(dir);
        ::close(dir);
    }
}

void ReplaceFile(const std::filesystem::path& path, std::string_view content) {
    const std::optional<std::string> tmp = WriteTemporary(path, content);
    if (!tmp) {
        throw Error("cannot write " + path.string() + ": " + std::strerror(errno));
    }
    if (::rename(tmp->c_str(), path.c_str()) != 0) {
        const int error = errno;
        ::unlink(tmp->c_str());
        throw Error("cannot write " + path.string() + ": " + std::strerror(error));
    }
    SyncFolder(path);
}

}  // namespace kestova
