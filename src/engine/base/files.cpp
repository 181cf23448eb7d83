// SPDX-License-Identifier: GPL-3.0-or-later
#include "base/files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <optional>

#include "base/error.h"

namespace kestova {

namespace {

// `path` opened for reading where it is a regular file, and what it is: a FIFO or a device,
// which could keep the reader waiting for ever, is refused without waiting (without
// O_NONBLOCK, opening a FIFO would wait for a writer). Throws CannotRead with the reason.
int OpenRegularDescriptor(const std::string& path, struct stat& st) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        throw CannotRead(path, std::strerror(errno));
    }
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        const int error = errno;
        ::close(fd);
        throw CannotRead(path, S_ISDIR(st.st_mode) ? std::strerror(EISDIR)
                               : st.st_mode        ? "not a regular file"
                                                   : std::strerror(error));
    }
    return fd;
}

}  // namespace

FileHandle OpenRegularFile(const std::string& path) {
    struct stat st {};
    const int fd = OpenRegularDescriptor(path, st);
    // A regular file's reads never wait, O_NONBLOCK or not: it stays (two system calls a file
    // fewer, in a market of thousands).
    std::FILE* in = ::fdopen(fd, "rb");
    if (!in) {
        const int error = errno;
        ::close(fd);
        throw CannotRead(path, std::strerror(error));
    }
    return FileHandle(in);
}

namespace {

// The bytes of a file read whole, handed out as a stream reads them.
struct HeldBytes {
    std::string bytes;
    size_t at = 0;

    static ssize_t Read(void* cookie, char* buffer, size_t size) {
        auto* held = static_cast<HeldBytes*>(cookie);
        const size_t n = std::min(size, held->bytes.size() - held->at);
        std::memcpy(buffer, held->bytes.data() + held->at, n);
        held->at += n;
        return static_cast<ssize_t>(n);
    }
    static int Close(void* cookie) {
        delete static_cast<HeldBytes*>(cookie);
        return 0;
    }
};

}  // namespace

std::optional<std::string> ReadSmallFile(const std::string& path, size_t most) {
    struct stat st {};
    const int fd = OpenRegularDescriptor(path, st);
    if (static_cast<uintmax_t>(st.st_size) > most) {
        ::close(fd);
        return std::nullopt;
    }
    // One byte more than its size: a file grown since is read to its end all the same.
    std::string bytes(static_cast<size_t>(st.st_size) + 1, '\0');
    size_t got = 0;
    for (;;) {
        if (got == bytes.size()) {
            bytes.resize(bytes.size() * 2);
        }
        const ssize_t n = ::read(fd, bytes.data() + got, bytes.size() - got);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n < 0) {
            const int error = errno;
            ::close(fd);
            throw CannotRead(path, std::strerror(error));
        }
        if (n == 0) {
            break;
        }
        got += static_cast<size_t>(n);
    }
    ::close(fd);
    bytes.resize(got);
    return bytes;
}

FileHandle StreamOfBytes(std::string bytes, const std::string& path) {
    auto* held = new HeldBytes{std::move(bytes)};
    std::FILE* in =
        ::fopencookie(held, "rb", {HeldBytes::Read, nullptr, nullptr, HeldBytes::Close});
    if (!in) {
        const int error = errno;
        delete held;
        throw CannotRead(path, std::strerror(error));
    }
    return FileHandle(in);
}

std::optional<std::string> WriteTemporary(const std::filesystem::path& path,
                                          std::string_view content) {
    const std::filesystem::path folder = path.has_parent_path() ? path.parent_path() : ".";
    std::string hidden = ".";
    hidden.append(path.filename().string()).append(".XXXXXX");
    std::string tmpName = (folder / hidden).string();
    const int fd = ::mkstemp(tmpName.data());
    if (fd < 0) {
        return std::nullopt;
    }
    ::fcntl(fd, F_SETFD, FD_CLOEXEC);
    bool ok = true;
    size_t done = 0;
    while (ok && done < content.size()) {
        const ssize_t n = ::write(fd, content.data() + done, content.size() - done);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        ok = n > 0;
        done += ok ? static_cast<size_t>(n) : 0;
    }
    struct stat st {};
    mode_t mode = 0;
    if (::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode)) {
        mode = st.st_mode & 07777;
    } else {
        const mode_t mask = ::umask(0);
        ::umask(mask);
        mode = 0666 & ~mask;
    }
    ok = ok && ::fchmod(fd, mode) == 0;
    ok = ok && ::fsync(fd) == 0;
    ok = (::close(fd) == 0) && ok;
    if (!ok) {
        const int error = errno;
        ::unlink(tmpName.c_str());
        errno = error;
        return std::nullopt;
    }
    return tmpName;
}

void SyncFolder(const std::filesystem::path& path) {
    const std::filesystem::path folder = path.has_parent_path() ? path.parent_path() : ".";
    if (const int dir = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC); dir >= 0) {
        ::fsync(dir);
        ::close(dir);
    }
}

namespace {

void WriteThrough(const std::filesystem::path& path, const std::filesystem::path& target,
                  std::string_view content) {
    const int fd = ::open(target.c_str(), O_WRONLY | O_CLOEXEC);
    if (fd < 0) {
        throw Error("cannot write " + path.string() + ": " + std::strerror(errno));
    }
    size_t done = 0;
    while (done < content.size()) {
        const ssize_t n = ::write(fd, content.data() + done, content.size() - done);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            const int error = errno;
            ::close(fd);
            throw Error("cannot write " + path.string() + ": " + std::strerror(error));
        }
        done += static_cast<size_t>(n);
    }
    if (::close(fd) != 0) {
        throw Error("cannot write " + path.string() + ": " + std::strerror(errno));
    }
}

}  // namespace

namespace {

// Whether the kernel follows the link at `link` for this process (its protected links): in a
// folder that is sticky and world-writable, only a link of the process's own user or of the
// folder's owner.
bool KernelFollows(const std::filesystem::path& link, const struct stat& linkStat) {
    const std::filesystem::path folder = link.has_parent_path() ? link.parent_path() : ".";
    struct stat dir {};
    if (::stat(folder.c_str(), &dir) != 0) {
        return true;  // the rename says what is wrong
    }
    const bool shared = (dir.st_mode & S_ISVTX) != 0 && (dir.st_mode & S_IWOTH) != 0;
    return !shared || linkStat.st_uid == ::geteuid() || linkStat.st_uid == dir.st_uid;
}

}  // namespace

std::filesystem::path LinkTarget(const std::filesystem::path& path) {
    std::filesystem::path target = path;
    for (int hop = 0; hop < 40; ++hop) {
        std::error_code ec;
        struct stat st {};
        if (::lstat(target.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) {
            return target;
        }
        if (!KernelFollows(target, st)) {
            throw Error("cannot write " + path.string() + ": " + target.string() +
                        " is another user's link in a shared folder, which is not followed");
        }
        const std::filesystem::path next = std::filesystem::read_symlink(target, ec);
        if (ec) {
            return target;
        }
        target = next.is_absolute() ? next : target.parent_path() / next;
    }
    return target;  // a loop: the rename fails and says so
}

void ReplaceFile(const std::filesystem::path& path, std::string_view content) {
    // The file a link names is replaced, and the link stays. A FIFO or a character device
    // (a terminal, /dev/null) is written through, as a shell's redirection writes it; anything
    // else that is no regular file (a folder, a disk) is never replaced by a file.
    const std::filesystem::path target = LinkTarget(path);
    struct stat st {};
    if (::lstat(target.c_str(), &st) == 0 && !S_ISREG(st.st_mode)) {
        if (S_ISFIFO(st.st_mode) || S_ISCHR(st.st_mode)) {
            WriteThrough(path, target, content);
            return;
        }
        throw Error("cannot write " + path.string() + ": it is " +
                    (S_ISDIR(st.st_mode)   ? "a folder"
                     : S_ISBLK(st.st_mode) ? "a disk"
                                           : "no file") +
                    ", which a file is never written over");
    }
    const std::optional<std::string> tmp = WriteTemporary(target, content);
    if (!tmp) {
        throw Error("cannot write " + path.string() + ": " + std::strerror(errno));
    }
    if (::rename(tmp->c_str(), target.c_str()) != 0) {
        const int error = errno;
        ::unlink(tmp->c_str());
        throw Error("cannot write " + path.string() + ": " + std::strerror(error));
    }
    SyncFolder(target);
}

namespace {

FileStamp StampOfFile(const struct stat& st) {
    return {static_cast<intmax_t>(st.st_size),
            static_cast<intmax_t>(st.st_mtim.tv_sec) * 1'000'000'000 + st.st_mtim.tv_nsec};
}

}  // namespace

FileStamp StampOf(const std::filesystem::path& path) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) {
        return {};
    }
    if (!S_ISDIR(st.st_mode)) {
        return StampOfFile(st);
    }
    FileStamp folder{0, 0};
    std::error_code error;
    for (const std::filesystem::directory_entry& entry :
         std::filesystem::directory_iterator(path, error)) {
        struct stat file {};
        if (::stat(entry.path().c_str(), &file) == 0 && S_ISREG(file.st_mode)) {
            const FileStamp one = StampOfFile(file);
            folder.size += one.size;
            folder.changed = std::max(folder.changed, one.changed);
        }
    }
    return folder;
}

bool EndsWithLineEnd(const std::filesystem::path& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    struct stat st {};
    char last = '\n';
    if (fd >= 0 && ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size > 0 &&
        ::pread(fd, &last, 1, st.st_size - 1) != 1) {
        last = '\n';
    }
    if (fd >= 0) {
        ::close(fd);
    }
    return last == '\n';
}

}  // namespace kestova
