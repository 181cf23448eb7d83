// SPDX-License-Identifier: GPL-3.0-or-later
#include "output_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>

#include "base/error.h"
#include "base/files.h"
#include "options.h"

namespace kestova::cli {

OutputFile::OutputFile(const std::string& path, const std::vector<std::string>& inputs)
    : path_(path) {
    target_ = LinkTarget(path).string();
    struct stat out {};
    const bool exists = ::stat(target_.c_str(), &out) == 0;
    for (const std::string& input : inputs) {
        struct stat in {};
        if (exists && input != "-" && ::stat(input.c_str(), &in) == 0 && in.st_dev == out.st_dev &&
            in.st_ino == out.st_ino) {
            throw UsageError("--output " + path + " is " + input +
                             ", which the run reads: name another file");
        }
    }
    int fd = -1;
    if (exists && (S_ISFIFO(out.st_mode) || S_ISCHR(out.st_mode))) {
        fd = ::open(target_.c_str(), O_WRONLY | O_CLOEXEC);  // written through
    } else if (exists && !S_ISREG(out.st_mode)) {
        throw Error("cannot write " + path + ": it is no file, which a file is never written over");
    } else {
        const std::filesystem::path folder = std::filesystem::path(target_).parent_path();
        scratch_ = (folder.empty() ? std::filesystem::path(".") : folder).string() +
                   "/.kestova-levels.XXXXXX";
        fd = ::mkostemp(scratch_.data(), O_CLOEXEC);
        if (fd >= 0) {
            // The file takes the mode a new file of the user's would have.
            const mode_t mask = ::umask(0);
            ::umask(mask);
            ::fchmod(fd, exists ? out.st_mode & 07777 : 0666 & ~mask);
        } else {
            scratch_.clear();
        }
    }
    if (fd < 0) {
        throw Error("cannot write " + path + ": " + std::strerror(errno));
    }
    std::fflush(stdout);
    saved_ = ::dup(STDOUT_FILENO);
    ::dup2(fd, STDOUT_FILENO);
    ::close(fd);
}

void OutputFile::Restore() {
    if (saved_ >= 0) {
        std::fflush(stdout);
        ::dup2(saved_, STDOUT_FILENO);
        ::close(saved_);
        saved_ = -1;
    }
}

void OutputFile::Commit() {
    if (std::fflush(stdout) != 0 || (!scratch_.empty() && ::fsync(STDOUT_FILENO) != 0)) {
        throw Error("cannot write " + path_ + ": " + std::strerror(errno));
    }
    Restore();
    if (!scratch_.empty()) {
        if (::rename(scratch_.c_str(), target_.c_str()) != 0) {
            throw Error("cannot write " + path_ + ": " + std::strerror(errno));
        }
        scratch_.clear();
    }
}

OutputFile::~OutputFile() {
    Restore();
    if (!scratch_.empty()) {
        ::unlink(scratch_.c_str());
    }
}

}  // namespace kestova::cli
