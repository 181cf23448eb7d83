// SPDX-License-Identifier: GPL-3.0-or-later
#include "reading/packed_files.h"

#include <unistd.h>
#include <unzip.h>
#include <zlib.h>

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <deque>
#include <mutex>
#include <thread>
#include <vector>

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

// A stream read ahead on a thread of its own: a gzip file unpacked beside its reading, so that
// the two take the time of the slower, not their sum. A few blocks wait at most.
class ReadAhead {
public:
    explicit ReadAhead(FileHandle inner) : inner_(std::move(inner)) {
        worker_ = std::thread([this] { Fill(); });
    }

    static ssize_t Read(void* cookie, char* buffer, size_t size) {
        return static_cast<ReadAhead*>(cookie)->Take(buffer, size);
    }
    static int Close(void* cookie) {
        delete static_cast<ReadAhead*>(cookie);
        return 0;
    }
    ~ReadAhead() {
        {
            const std::lock_guard lock(mutex_);
            closing_ = true;
        }
        changed_.notify_all();
        worker_.join();
    }
    ReadAhead(const ReadAhead&) = delete;
    ReadAhead& operator=(const ReadAhead&) = delete;

private:
    static constexpr size_t kBlock = 1 << 20;
    static constexpr size_t kWaiting = 3;

    void Fill() {
        for (;;) {
            std::vector<char> block(kBlock);
            const size_t got = std::fread(block.data(), 1, block.size(), inner_.get());
            const int error = got < block.size() && std::ferror(inner_.get()) ? errno : 0;
            block.resize(got);
            std::unique_lock lock(mutex_);
            changed_.wait(lock, [&] { return closing_ || blocks_.size() < kWaiting; });
            if (closing_) {
                return;
            }
            if (got > 0) {
                blocks_.push_back(std::move(block));
            }
            if (got < kBlock) {
                ended_ = true;
                error_ = error;
                changed_.notify_all();
                return;
            }
            changed_.notify_all();
        }
    }

    ssize_t Take(char* buffer, size_t size) {
        std::unique_lock lock(mutex_);
        changed_.wait(lock, [&] { return !blocks_.empty() || ended_; });
        if (blocks_.empty()) {
            if (error_ != 0) {
                errno = error_;
                return -1;
            }
            return 0;
        }
        std::vector<char>& first = blocks_.front();
        const size_t n = std::min(size, first.size() - taken_);
        std::memcpy(buffer, first.data() + taken_, n);
        taken_ += n;
        if (taken_ == first.size()) {
            blocks_.pop_front();
            taken_ = 0;
            changed_.notify_all();
        }
        return static_cast<ssize_t>(n);
    }

    FileHandle inner_;
    std::thread worker_;
    std::mutex mutex_;
    std::condition_variable changed_;
    std::deque<std::vector<char>> blocks_;
    size_t taken_ = 0;  // of the first block
    bool ended_ = false;
    bool closing_ = false;
    int error_ = 0;
};

// Packed files this large are unpacked on a thread of their own; a small one's thread would
// cost more than it gives.
constexpr off_t kReadAheadFrom = 256 << 10;

// A gzip stream read through a stream that is no file (standard input, a pipe), unpacked with
// zlib as the bytes come; members one after another are one text, as gzip itself reads them.
struct GunzipStream {
    std::FILE* in;
    z_stream z{};
    std::vector<unsigned char> input = std::vector<unsigned char>(256 << 10);
    bool ended = false;

    static ssize_t Read(void* cookie, char* buffer, size_t size) {
        auto* s = static_cast<GunzipStream*>(cookie);
        s->z.next_out = reinterpret_cast<Bytef*>(buffer);
        s->z.avail_out = static_cast<uInt>(std::min<size_t>(size, 1 << 30));
        while (s->z.avail_out == size && !s->ended) {
            if (s->z.avail_in == 0) {
                const size_t got = std::fread(s->input.data(), 1, s->input.size(), s->in);
                if (got == 0) {
                    // The end before the gzip trailer: cut short, never a shorter text.
                    errno = std::ferror(s->in) ? EIO : EBADMSG;
                    return -1;
                }
                s->z.next_in = s->input.data();
                s->z.avail_in = static_cast<uInt>(got);
            }
            const int status = ::inflate(&s->z, Z_NO_FLUSH);
            if (status == Z_STREAM_END) {
                // Another member may follow.
                int c = EOF;
                if (s->z.avail_in == 0 && (c = std::fgetc(s->in)) == EOF) {
                    s->ended = true;
                } else {
                    if (c != EOF) {
                        s->input[0] = static_cast<unsigned char>(c);
                        s->z.next_in = s->input.data();
                        s->z.avail_in = 1;
                    }
                    ::inflateReset(&s->z);
                }
            } else if (status != Z_OK && status != Z_BUF_ERROR) {
                errno = EBADMSG;
                return -1;
            }
        }
        return static_cast<ssize_t>(size - s->z.avail_out);
    }
    static int Close(void* cookie) {
        auto* s = static_cast<GunzipStream*>(cookie);
        ::inflateEnd(&s->z);
        delete s;
        return 0;
    }
};

// A zip member's bytes as a stream, unpacked with zlib from the archive's own bytes. The
// archive's list (minizip's) says where they are; the member is read up to the size the list
// records, and at its end held to the size and the check sum there: a member damaged, cut, or
// whose recorded size ends before its data does fails its last read (EBADMSG) instead of
// ending as a shorter file.
struct ZipMemberStream {
    int fd = -1;  // the archive, read at `offset` on
    uint64_t offset = 0;
    uint64_t packedLeft = 0;
    uint64_t sizeLeft = 0;
    bool deflated = false;
    uint32_t crcWanted = 0;
    uLong crc = ::crc32(0, nullptr, 0);
    bool streamEnded = false;  // the deflate stream's own end
    bool ended = false;
    z_stream z{};
    std::vector<unsigned char> input;

    static ssize_t Failed() {
        errno = EBADMSG;
        return -1;
    }
    ssize_t Finish() {
        ended = true;
        if (crc != crcWanted || (deflated && !StreamEndsHere())) {
            return Failed();
        }
        return 0;
    }
    // More of the packed bytes as the inflater's input; false where none are left or they
    // cannot be read.
    bool FillInput() {
        if (packedLeft == 0) {
            return false;
        }
        const ssize_t got = ::pread(
            fd, input.data(), static_cast<size_t>(std::min<uint64_t>(input.size(), packedLeft)),
            static_cast<off_t>(offset));
        if (got <= 0) {
            return false;
        }
        offset += static_cast<uint64_t>(got);
        packedLeft -= static_cast<uint64_t>(got);
        z.next_in = input.data();
        z.avail_in = static_cast<uInt>(got);
        return true;
    }
    // Whether the deflate stream ends where the recorded size does (an empty member's stream
    // is still to be read to its end): not where it holds a byte more.
    bool StreamEndsHere() {
        unsigned char past = 0;
        while (!streamEnded) {
            if (z.avail_in == 0 && !FillInput()) {
                return false;
            }
            z.next_out = &past;
            z.avail_out = 1;
            const int status = ::inflate(&z, Z_NO_FLUSH);
            if (z.avail_out == 0) {
                return false;
            }
            if (status == Z_STREAM_END) {
                streamEnded = true;
            } else if (status != Z_OK) {
                return false;
            }
        }
        return true;
    }
    ssize_t ReadStored(char* buffer, size_t want) {
        const ssize_t got =
            ::pread(fd, buffer, static_cast<size_t>(std::min<uint64_t>(want, packedLeft)),
                    static_cast<off_t>(offset));
        if (got <= 0) {
            return Failed();  // the archive ends inside the member
        }
        offset += static_cast<uint64_t>(got);
        packedLeft -= static_cast<uint64_t>(got);
        return got;
    }
    ssize_t ReadDeflated(char* buffer, size_t want) {
        z.next_out = reinterpret_cast<Bytef*>(buffer);
        z.avail_out = static_cast<uInt>(want);
        while (z.avail_out == want && !streamEnded) {
            if (z.avail_in == 0 && !FillInput()) {
                return Failed();  // its data ends before its stream
            }
            const int status = ::inflate(&z, Z_NO_FLUSH);
            if (status == Z_STREAM_END) {
                streamEnded = true;
            } else if (status != Z_OK) {
                return Failed();
            }
        }
        if (z.avail_out == want) {
            return Failed();  // the stream ended before the recorded size
        }
        return static_cast<ssize_t>(want - z.avail_out);
    }

    static ssize_t Read(void* cookie, char* buffer, size_t size) {
        auto* s = static_cast<ZipMemberStream*>(cookie);
        if (s->ended) {
            return 0;
        }
        const size_t want = static_cast<size_t>(std::min<uint64_t>({size, s->sizeLeft, 1 << 30}));
        if (want == 0) {
            return s->Finish();
        }
        const ssize_t got =
            s->deflated ? s->ReadDeflated(buffer, want) : s->ReadStored(buffer, want);
        if (got > 0) {
            s->sizeLeft -= static_cast<uint64_t>(got);
            s->crc =
                ::crc32(s->crc, reinterpret_cast<const Bytef*>(buffer), static_cast<uInt>(got));
        }
        return got;
    }
    static int Close(void* cookie) {
        auto* s = static_cast<ZipMemberStream*>(cookie);
        if (s->deflated) {
            ::inflateEnd(&s->z);
        }
        delete s;
        return 0;
    }
};

// A size the archive's list gives, where it is 0xFFFFFFFF and so stands in the entry's Zip64
// field: the `index`-th of that field's sizes (the uncompressed size first, then the packed
// one, each only where its 32-bit field says so). minizip reads them only for some archives.
uint64_t Zip64Size(const std::vector<unsigned char>& extra, int index, uint64_t given) {
    for (size_t at = 0; at + 4 <= extra.size();) {
        const unsigned id = extra[at] | extra[at + 1] << 8;
        const size_t size = extra[at + 2] | extra[at + 3] << 8;
        if (id == 1 && at + 4 + 8 * (static_cast<size_t>(index) + 1) <= extra.size() &&
            8 * (static_cast<size_t>(index) + 1) <= size) {
            uint64_t value = 0;
            for (int b = 7; b >= 0; --b) {
                value = value << 8 |
                        extra[at + 4 + 8 * static_cast<size_t>(index) + static_cast<size_t>(b)];
            }
            return value;
        }
        at += 4 + size;
    }
    return given;
}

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
    struct stat packed {};
    const bool large = ::fstat(fd, &packed) == 0 && packed.st_size >= kReadAheadFrom;
    auto* stream = new GzipStream{gz};
    std::FILE* unpacked =
        ::fopencookie(stream, "rb", {GzipStream::Read, nullptr, nullptr, GzipStream::Close});
    if (!unpacked) {
        GzipStream::Close(stream);
        throw CannotRead(path, std::strerror(errno));
    }
    if (!large) {
        return FileHandle(unpacked);
    }
    auto* ahead = new ReadAhead(FileHandle(unpacked));
    std::FILE* read =
        ::fopencookie(ahead, "rb", {ReadAhead::Read, nullptr, nullptr, ReadAhead::Close});
    if (!read) {
        ReadAhead::Close(ahead);
        throw CannotRead(path, std::strerror(errno));
    }
    return FileHandle(read);
}

FileHandle GunzipOf(std::FILE* in) {
    auto* stream = new GunzipStream{in};
    if (::inflateInit2(&stream->z, 15 + 16) != Z_OK) {  // a gzip header, not zlib's
        delete stream;
        throw Error("cannot unpack the gzip stream: zlib could not start");
    }
    std::FILE* unpacked =
        ::fopencookie(stream, "rb", {GunzipStream::Read, nullptr, nullptr, GunzipStream::Close});
    if (!unpacked) {
        GunzipStream::Close(stream);
        throw Error(std::string("cannot unpack the gzip stream: ") + std::strerror(errno));
    }
    return FileHandle(unpacked);
}

ZipReader::ZipReader(const std::string& path)
    : path_(path),
      // No FIFO or device is opened, which could keep the reader waiting; the members' bytes
      // are read from it.
      archive_(OpenRegularFile(path)) {
    zip_ = ::unzOpen64(path.c_str());
    if (!zip_) {
        throw Error(ErrorKind::NotText,
                    path +
                        " is a zip archive (a spreadsheet saved as .xlsx is one) that cannot "
                        "be unpacked",
                    {.file = path, .found = "zip", .detail = "a zip archive"});
    }
    // The archive as it stands: its file, its size and time, and the bytes of its end, where its
    // list of files stands (file times tick coarsely: an archive rewritten at once may keep
    // its time and size, never its list).
    struct stat st {};
    const int fd = ::fileno(archive_.get());
    bool known = ::fstat(fd, &st) == 0 && st.st_size > 0;
    std::string tail;
    if (known) {
        tail.resize(static_cast<size_t>(std::min<off_t>(64 << 10, st.st_size)));
        known =
            ::pread(fd, tail.data(), tail.size(), st.st_size - static_cast<off_t>(tail.size())) ==
            static_cast<ssize_t>(tail.size());
    }
    const std::string key =
        path + '\0' + std::to_string(st.st_dev) + ':' + std::to_string(st.st_ino) + ':' +
        std::to_string(st.st_size) + ':' + std::to_string(st.st_mtim.tv_sec) + '.' +
        std::to_string(st.st_mtim.tv_nsec) + ':' + std::to_string(std::hash<std::string>{}(tail));
    if (known) {
        listing_ = KnownListing(key);
    }
    if (listing_) {
        return;
    }
    try {
        ListMembers();
    } catch (...) {
        ::unzClose(zip_);  // the destructor of a reader never made does not run
        throw;
    }
    if (known) {
        KeepListing(key, listing_);
    }
}

namespace {

// The last archives' lists, shared by every reader (and thread) of them.
std::mutex listingsGuard;
std::vector<std::pair<std::string, std::shared_ptr<const void>>> listings;
constexpr size_t kListingsKept = 4;

}  // namespace

std::shared_ptr<const ZipReader::Listing> ZipReader::KnownListing(const std::string& key) {
    const std::lock_guard lock(listingsGuard);
    for (const auto& [known, listing] : listings) {
        if (known == key) {
            return std::static_pointer_cast<const Listing>(listing);
        }
    }
    return nullptr;
}

void ZipReader::KeepListing(const std::string& key, std::shared_ptr<const Listing> listing) {
    const std::lock_guard lock(listingsGuard);
    if (listings.size() == kListingsKept) {
        listings.erase(listings.begin());
    }
    listings.emplace_back(key, std::move(listing));
}

void ZipReader::ListMembers() {
    auto listing = std::make_shared<Listing>();
    std::vector<unsigned char> extra(1 << 16);
    for (int at = ::unzGoToFirstFile(zip_); at == UNZ_OK; at = ::unzGoToNextFile(zip_)) {
        unz_file_info64 info{};
        char name[4096];
        if (::unzGetCurrentFileInfo64(zip_, &info, name, sizeof name, extra.data(),
                                      static_cast<uLong>(extra.size()), nullptr, 0) != UNZ_OK) {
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
        const std::vector<unsigned char> fields(
            extra.begin(), extra.begin() + static_cast<long>(std::min<size_t>(info.size_file_extra,
                                                                              extra.size())));
        constexpr uint64_t kInZip64 = 0xFFFFFFFF;
        Facts facts{info.uncompressed_size, info.compressed_size, static_cast<uint32_t>(info.crc),
                    static_cast<int>(info.compression_method), (info.flag & 1) != 0};
        int next = 0;
        if (info.uncompressed_size == kInZip64) {
            facts.size = Zip64Size(fields, next++, info.uncompressed_size);
        }
        if (info.compressed_size == kInZip64) {
            facts.packedSize = Zip64Size(fields, next++, info.compressed_size);
        }
        unz64_file_pos pos{};
        ::unzGetFilePos64(zip_, &pos);
        listing->members.push_back(member);
        listing->positions.push_back({pos.pos_in_zip_directory, pos.num_of_file});
        listing->facts.push_back(facts);
    }
    listing_ = std::move(listing);
}

ZipReader::~ZipReader() {
    if (zip_) {
        ::unzClose(zip_);
    }
}

FileHandle ZipReader::Open(size_t index) {
    const std::string name = path_ + ":" + listing_->members.at(index);
    const Facts& facts = listing_->facts[index];
    if (facts.encrypted) {
        throw CannotRead(name, kEncryptedMember);
    }
    const auto cannot = [&] {
        return CannotRead(name,
                          "the member cannot be unpacked (damaged, or packed in a way this "
                          "program does not read)");
    };
    if (facts.method != 0 && facts.method != Z_DEFLATED) {
        throw cannot();
    }
    // Where the member's bytes start, after its local header, as minizip finds it.
    unz64_file_pos pos{listing_->positions[index].inDirectory, listing_->positions[index].number};
    if (::unzGoToFilePos64(zip_, &pos) != UNZ_OK ||
        ::unzOpenCurrentFile2(zip_, nullptr, nullptr, 1) != UNZ_OK) {
        throw cannot();
    }
    const uint64_t offset = ::unzGetCurrentFileZStreamPos64(zip_);
    ::unzCloseCurrentFile(zip_);
    auto* stream = new ZipMemberStream;
    stream->fd = ::fileno(archive_.get());
    stream->offset = offset;
    stream->packedLeft = facts.packedSize;
    stream->sizeLeft = facts.size;
    stream->deflated = facts.method == Z_DEFLATED;
    stream->crcWanted = facts.crc;
    if (stream->deflated) {
        // As large as the member's packed bytes, up to 64 KiB: a market's members are small.
        stream->input.resize(
            static_cast<size_t>(std::min<uint64_t>(64 << 10, facts.packedSize + 1)));
        if (::inflateInit2(&stream->z, -MAX_WBITS) != Z_OK) {
            delete stream;
            throw cannot();
        }
    }
    std::FILE* unpacked = ::fopencookie(
        stream, "rb", {ZipMemberStream::Read, nullptr, nullptr, ZipMemberStream::Close});
    if (!unpacked) {
        ZipMemberStream::Close(stream);
        throw CannotRead(name, std::strerror(errno));
    }
    return FileHandle(unpacked);
}

}  // namespace kestova
