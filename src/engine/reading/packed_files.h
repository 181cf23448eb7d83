// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "base/files.h"

// Files that come packed: a gzip file read as the file inside it, a zip archive member by
// member. Each is read as a stream, unpacked as it is read.
namespace kestova {

// How a file is packed, by its first bytes.
enum class Packing { None, Gzip, Zip };
Packing PackingOfStart(std::string_view start);
// Throws CannotRead where the file cannot be opened.
Packing PackingOf(const std::string& path);

// The file inside the gzip file `path`, as a stream. A stream that is cut short or damaged
// fails its read (EIO), which the reader reports. Throws CannotRead.
FileHandle OpenGzip(const std::string& path);
// The gzip stream `in` (standard input, a pipe) unpacked as it is read; `in` stays open.
FileHandle GunzipOf(std::FILE* in);

// Why a zip member protected by a password is not read.
inline constexpr const char* kEncryptedMember =
    "the member is encrypted (protected by a password), which this program does not read";

// A zip archive's members that are files, read one after the other in the archive's order.
class ZipReader {
public:
    // Throws CannotRead for a file that is no zip archive it can read.
    explicit ZipReader(const std::string& path);
    ~ZipReader();
    ZipReader(const ZipReader&) = delete;
    ZipReader& operator=(const ZipReader&) = delete;

    const std::string& Path() const { return path_; }
    // The members' names, in order (folders left out).
    const std::vector<std::string>& Members() const { return listing_->members; }
    // The member `index` of Members() as a stream, valid until the next Open or the reader's
    // end; at its end the bytes are checked against the member's recorded size and check sum,
    // and a mismatch fails the read (EBADMSG). Throws CannotRead, naming the member, for one
    // that cannot be unpacked or is encrypted.
    FileHandle Open(size_t index);

private:
    void ListMembers();
    // Where a member stands in the archive's list of files.
    struct Position {
        uint64_t inDirectory;
        uint64_t number;
    };
    // What the archive's list says of a member.
    struct Facts {
        uint64_t size = 0;  // unpacked
        uint64_t packedSize = 0;
        uint32_t crc = 0;
        int method = 0;  // 0 stored, 8 deflated
        bool encrypted = false;
    };
    // The archive's list as read: one reading for every reader of the archive as it stands
    // (a market's archive is opened to tell it is one, to list its exports, and by each thread).
    struct Listing {
        std::vector<std::string> members;
        std::vector<Position> positions;
        std::vector<Facts> facts;
    };
    static std::shared_ptr<const Listing> KnownListing(const std::string& key);
    static void KeepListing(const std::string& key, std::shared_ptr<const Listing> listing);
    std::string path_;
    FileHandle archive_;   // the members' bytes are read from it
    void* zip_ = nullptr;  // unzFile: the archive's list
    std::shared_ptr<const Listing> listing_;
};

}  // namespace kestova
