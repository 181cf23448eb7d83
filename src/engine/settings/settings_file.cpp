// SPDX-License-Identifier: GPL-3.0-or-later
#include "settings/settings_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <stdexcept>

#include "base/error.h"
#include "base/files.h"
#include "settings/ini_text.h"

namespace kestova {
namespace {

[[noreturn]] void ThrowUnwritable(const std::filesystem::path& path) {
    throw Error("Unable to write to " + path.string());
}

// What tells one version of a file from another.
struct FileIdentity {
    dev_t device = 0;
    ino_t inode = 0;
    off_t size = 0;
    timespec modified{};

    explicit FileIdentity(const struct stat& st)
        : device(st.st_dev), inode(st.st_ino), size(st.st_size), modified(st.st_mtim) {}
    bool operator==(const FileIdentity& other) const {
        return device == other.device && inode == other.inode && size == other.size &&
               modified.tv_sec == other.modified.tv_sec &&
               modified.tv_nsec == other.modified.tv_nsec;
    }
};

struct FileContent {
    std::optional<std::string> bytes;      // nothing: no file
    std::optional<FileIdentity> identity;  // of the version read
};

[[noreturn]] void ThrowUnreadable(const std::filesystem::path& path, int error) {
    throw CannotRead(path.string(), std::strerror(error));
}

// The file as it is now. No file, or a folder in its place, reads as nothing; anything else
// that cannot serve as a settings file throws, with the file called `shownAs` (the name the
// user gave, where `path` is the end of its links). Never blocks: a FIFO is refused, not
// opened for a writer to come.
FileContent ReadSettingsFile(const std::filesystem::path& path,
                             const std::filesystem::path& shownAs) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        if (errno == ENOENT || errno == ENOTDIR) {
            return {};
        }
        ThrowUnreadable(shownAs, errno);
    }
    struct Closer {
        int fd;
        ~Closer() { ::close(fd); }
    } const closer{fd};
    struct stat st {};
    if (::fstat(fd, &st) != 0) {
        ThrowUnreadable(shownAs, errno);
    }
    if (S_ISDIR(st.st_mode)) {
        return {};
    }
    if (!S_ISREG(st.st_mode)) {
        throw Error(shownAs.string() + " is not a regular file");
    }
    const auto tooLarge = [&] {
        return Error(shownAs.string() + " is larger than " +
                     std::to_string(kMaxSettingsFileSize >> 20) + " MiB");
    };
    if (static_cast<uintmax_t>(st.st_size) > kMaxSettingsFileSize) {
        throw tooLarge();
    }
    std::string data;
    data.resize(static_cast<size_t>(st.st_size) + 1);
    size_t used = 0;
    for (;;) {
        if (used == data.size()) {
            if (data.size() > kMaxSettingsFileSize) {
                throw tooLarge();  // it grew while being read
            }
            data.resize(std::min<size_t>(data.size() * 2, kMaxSettingsFileSize + 1));
        }
        const ssize_t n = ::read(fd, data.data() + used, data.size() - used);
        if (n < 0) {
            if (errno == EINTR) {
                continue;
            }
            ThrowUnreadable(shownAs, errno);
        }
        if (n == 0) {
            break;
        }
        used += static_cast<size_t>(n);
    }
    data.resize(used);
    if (data.size() > kMaxSettingsFileSize) {
        throw tooLarge();
    }
    if (data.starts_with("\xFF\xFE") || data.starts_with("\xFE\xFF")) {
        throw Error(shownAs.filename().string() + " is UTF-16; save it as UTF-8");
    }
    return {std::move(data), FileIdentity(st)};
}

std::optional<FileIdentity> IdentityNow(const std::filesystem::path& path) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) {
        return std::nullopt;
    }
    return FileIdentity(st);
}

// Our own temporaries (".data.ini.XXXXXX") that a killed save left behind, more than a minute
// old, are removed; one being written now is younger.
void RemoveStaleTemporaries(const std::filesystem::path& folder, const std::string& fileName) {
    std::string prefix = ".";
    prefix.append(fileName).append(".");
    const auto now = std::filesystem::file_time_type::clock::now();
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(folder, ec)) {
        const std::string name = entry.path().filename().string();
        if (name.size() != prefix.size() + 6 || !name.starts_with(prefix) ||
            !std::all_of(name.end() - 6, name.end(),
                         [](char c) { return std::isalnum(static_cast<unsigned char>(c)) != 0; })) {
            continue;
        }
        struct stat st {};
        std::error_code timeError;
        const auto modified = entry.last_write_time(timeError);
        if (::lstat(entry.path().c_str(), &st) == 0 && S_ISREG(st.st_mode) &&
            st.st_uid == ::geteuid() && !timeError && now - modified > std::chrono::minutes(1)) {
            std::filesystem::remove(entry.path(), timeError);
        }
    }
}

// Whether the user may change the file. Root passes every permission check, but a file
// without a single write bit was made read-only on purpose, by root as by anyone: root keeps
// to that, as an editor does.
bool Writable(const std::filesystem::path& path) {
    if (::access(path.c_str(), W_OK) != 0) {
        return false;
    }
    struct stat st {};
    return ::geteuid() != 0 || (::stat(path.c_str(), &st) == 0 && (st.st_mode & 0222) != 0);
}

std::function<void()>& BeforeReplaceHook() {
    static std::function<void()> hook;
    return hook;
}

}  // namespace

std::optional<std::string> ReadSettingsValue(const std::filesystem::path& path,
                                             std::string_view section, std::string_view key) {
    const FileContent content = ReadSettingsFile(path, path);
    if (!content.bytes) {
        return std::nullopt;
    }
    return FindIniValue(*content.bytes, section, key);
}

std::optional<long> ReadSettingsLine(const std::filesystem::path& path, std::string_view section,
                                     std::string_view key) {
    const FileContent content = ReadSettingsFile(path, path);
    if (!content.bytes) {
        return std::nullopt;
    }
    return FindIniLine(*content.bytes, section, key);
}

void WriteSettingsValue(const std::filesystem::path& path, std::string_view section,
                        std::string_view key, std::string_view value) {
    const std::filesystem::path target = LinkTarget(path);
    // Another program may rewrite the file between our read and our replace: its change is
    // then read again and kept, a few times over before giving up.
    for (int attempt = 0; attempt < 5; ++attempt) {
        const FileContent old = ReadSettingsFile(target, path);
        if (old.bytes && !Writable(target)) {
            ThrowUnwritable(path);  // the user made it read-only
        }
        std::string updated;
        try {
            updated = SetIniValue(old.bytes.value_or(""), section, key, value);
        } catch (const std::invalid_argument&) {
            ThrowUnwritable(path);
        }
        if (old.bytes && updated == *old.bytes) {
            return;
        }
        RemoveStaleTemporaries(target.has_parent_path() ? target.parent_path() : ".",
                               target.filename().string());
        const std::optional<std::string> tmp = WriteTemporary(target, updated);
        if (!tmp) {
            ThrowUnwritable(path);
        }
        if (BeforeReplaceHook()) {
            BeforeReplaceHook()();
        }
        if (IdentityNow(target) != old.identity) {
            ::unlink(tmp->c_str());
            continue;
        }
        if (::rename(tmp->c_str(), target.c_str()) != 0) {
            ::unlink(tmp->c_str());
            ThrowUnwritable(path);
        }
        SyncFolder(target);  // the rename itself made durable
        return;
    }
    ThrowUnwritable(path);
}

std::string FileVersion(const std::filesystem::path& path) {
    const std::optional<FileIdentity> id = IdentityNow(path);
    if (!id) {
        return {};
    }
    return std::to_string(id->device) + ":" + std::to_string(id->inode) + ":" +
           std::to_string(id->size) + ":" + std::to_string(id->modified.tv_sec) + "." +
           std::to_string(id->modified.tv_nsec);
}

void SetBeforeReplaceHookForTesting(std::function<void()> hook) {
    BeforeReplaceHook() = std::move(hook);
}

}  // namespace kestova
