// SPDX-License-Identifier: GPL-3.0-or-later
#include "reading/packed_files.h"

#include <unistd.h>
#include <unzip.h>
#include <zlib.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "base/error.h"

namespace kestova {
namespace {

// A gzip file's content, unpacked as it is read.
struct GzipStream {
    gzFile gz;

    static ssize_t Read(void* cookie, char* buffer, size_t size) {
        auto* s = static_cast<GzipStream*>(cookie);
        const int got =
            ::gzread(s->gz, buffer, static_cast<unsigned>(std::min<size_t>(size, 1 << 30)));
        int error = Z_OK;
        ::gzerror(s->gz, &error);
        // Damaged, or cut short (the end came before the gzip trailer): a failed read, never
        // a short file.
        if (got < 0 || (got == 0 && error != Z_OK && error != Z_STREAM_END)) {
            errno = EBADMSG;  // said as a packed file damaged or cut short
            return -1;
        }
        return got;
    }
    static int Close(void* cookie) {
        auto* s = static_cast<GzipStream*>(cookie);
        ::gzclose(s->gz);
        delete s;
        return 0;
    }
};

// The zip member open in an unzFile, as a stream. At its end the bytes read are checked
// against the member's size and check sum in the archive's list: a member damaged, or whose
// recorded size ends early, fails its last read instead of ending as a shorter file.
struct ZipMemberStream {
    unzFile zip;
    uint64_t size = 0;  // as the archive's list records it
    uint64_t read = 0;
    bool closed = false;

    static ssize_t Read(void* cookie, char* buffer, size_t size) {
        auto* s = static_cast<ZipMemberStream*>(cookie);
        if (s->closed) {
            return 0;
        }
        const int got = ::unzReadCurrentFile(
            s->zip, buffer, static_cast<unsigned>(std::min<size_t>(size, 1 << 30)));
        if (got < 0) {
            errno = EBADMSG;
            return -1;
        }
        s->read += static_cast<uint64_t>(got);
        if (got == 0) {
            // The check sum is compared as the member is closed, once read whole.
            s->closed = true;
            if (::unzCloseCurrentFile(s->zip) != UNZ_OK || s->read != s->size) {
                errno = EBADMSG;
                return -1;
            }
        }
        return got;
    }
    static int Close(void* cookie) {
        auto* s = static_cast<ZipMemberStream*>(cookie);
        if (!s->closed) {
            ::unzCloseCurrentFile(s->zip);
        }
        delete s;
        return 0;
    }
};

}  // namespace

Packing PackingOfStart(std::string_view start) {
    if (start.starts_with("\x1F\x8B")) {
        return Packing::Gzip;
    }
    if (start.starts_with("PK\x03\x04")) {
        return Packing::Zip;
    }
    return Packing::None;
}

Packing PackingOf(const std::string& path) {
    const FileHandle in = OpenRegularFile(path);
    char head[4] = {};
    return PackingOfStart(std::string_view(head, std::fread(head, 1, sizeof head, in.get())));
}

FileHandle OpenGzip(const std::string& path) {
    FileHandle file = OpenRegularFile(path);
    const int fd = ::dup(::fileno(file.get()));
    if (fd < 0) {
        throw CannotRead(path, std::strerror(errno));
    }
    const gzFile gz = ::gzdopen(fd, "rb");
    if (!gz) {
        ::close(fd);
        throw CannotRead(path, "not a gzip file");
    }
    ::gzbuffer(gz, 256 << 10);
    auto* stream = new GzipStream{gz};
    std::FILE* unpacked =
        ::fopencookie(stream, "rb", {GzipStream::Read, nullptr, nullptr, GzipStream::Close});
    if (!unpacked) {
        GzipStream::Close(stream);
        throw CannotRead(path, std::strerror(errno));
    }
    return FileHandle(unpacked);
}

ZipReader::ZipReader(const std::string& path) : path_(path) {
    OpenRegularFile(path);  // no FIFO or device is opened, which could keep the reader waiting
    zip_ = ::unzOpen64(path.c_str());
    if (!zip_) {
        throw Error(ErrorKind::NotText,
                    path +
                        " is a zip archive (a spreadsheet saved as .xlsx is one) that cannot "
                        "be unpacked",
                    {.file = path, .found = "zip", .detail = "a zip archive"});
    }
    try {
        ListMembers();
    } catch (...) {
        ::unzClose(zip_);  // the destructor of a reader never made does not run
        throw;
    }
}

void ZipReader::ListMembers() {
    for (int at = ::unzGoToFirstFile(zip_); at == UNZ_OK; at = ::unzGoToNextFile(zip_)) {
        unz_file_info64 info{};
        char name[4096];
        if (::unzGetCurrentFileInfo64(zip_, &info, name, sizeof name, nullptr, 0, nullptr, 0) !=
            UNZ_OK) {
            throw CannotRead(path_, "the zip archive's list of files is damaged");
        }
        const std::string member(name, std::min<size_t>(info.size_filename, sizeof name - 1));
        if (member.empty() || member.back() == '/') {
            continue;  // a folder
        }
        if (member == "[Content_Types].xml") {
            // An office document: its parts are no exports.
            throw Error(ErrorKind::NotText,
                        path_ + " is a spreadsheet (a zip archive of its parts), not a text file",
                        {.file = path_, .found = "zip", .detail = "a spreadsheet"});
        }
        unz64_file_pos pos{};
        ::unzGetFilePos64(zip_, &pos);
        members_.push_back(member);
        positions_.push_back({pos.pos_in_zip_directory, pos.num_of_file});
    }
}

ZipReader::~ZipReader() {
    if (zip_) {
        ::unzClose(zip_);
    }
}

FileHandle ZipReader::Open(size_t index) {
    const std::string name = path_ + ":" + members_.at(index);
    unz64_file_pos pos{positions_[index].inDirectory, positions_[index].number};
    unz_file_info64 info{};
    if (::unzGoToFilePos64(zip_, &pos) != UNZ_OK ||
        ::unzGetCurrentFileInfo64(zip_, &info, nullptr, 0, nullptr, 0, nullptr, 0) != UNZ_OK) {
        throw CannotRead(name, "the zip archive's list of files is damaged");
    }
    if ((info.flag & 1) != 0) {
        throw CannotRead(name, kEncryptedMember);
    }
    if (::unzOpenCurrentFile(zip_) != UNZ_OK) {
        throw CannotRead(name,
                         "the member cannot be unpacked (damaged, or packed in a way this "
                         "program does not read)");
    }
    auto* stream = new ZipMemberStream{zip_, info.uncompressed_size};
    std::FILE* unpacked = ::fopencookie(
        stream, "rb", {ZipMemberStream::Read, nullptr, nullptr, ZipMemberStream::Close});
    if (!unpacked) {
        ZipMemberStream::Close(stream);
        throw CannotRead(name, std::strerror(errno));
    }
    return FileHandle(unpacked);
}

}  // namespace kestova
