// SPDX-License-Identifier: GPL-3.0-or-later
// Zip members read whole and right: sizes in the entry's Zip64 field (as Python's zipfile, and
// so pandas, writes a member over 2 GiB), and the check at a member's end.
#include <gtest/gtest.h>
#include <zlib.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>

#include "base/error.h"
#include "packed_fixtures.h"
#include "reading/packed_files.h"
#include "test_support.h"

namespace kestova {
namespace {

void Put16(std::string& out, unsigned value) {
    out += static_cast<char>(value & 0xFF);
    out += static_cast<char>(value >> 8 & 0xFF);
}
void Put32(std::string& out, uint32_t value) {
    Put16(out, value & 0xFFFF);
    Put16(out, value >> 16);
}
void Put64(std::string& out, uint64_t value) {
    Put32(out, static_cast<uint32_t>(value));
    Put32(out, static_cast<uint32_t>(value >> 32));
}

// A zip archive of one stored member whose sizes stand, in the local header and the central
// directory alike, as 0xFFFFFFFF with the real ones in a Zip64 field; `crc` as recorded.
std::string Zip64Archive(const std::string& name, const std::string& content, uint32_t crc) {
    std::string zip;
    const auto header = [&](bool central) {
        Put32(zip, central ? 0x02014b50 : 0x04034b50);
        if (central) {
            Put16(zip, 45);  // made by
        }
        Put16(zip, 45);  // needed: Zip64
        Put16(zip, 0);   // flags
        Put16(zip, 0);   // stored
        Put32(zip, 0);   // time and date
        Put32(zip, crc);
        Put32(zip, 0xFFFFFFFF);
        Put32(zip, 0xFFFFFFFF);
        Put16(zip, static_cast<unsigned>(name.size()));
        Put16(zip, 20);  // the Zip64 field
        if (central) {
            Put16(zip, 0);  // comment
            Put16(zip, 0);  // disk
            Put16(zip, 0);  // internal attributes
            Put32(zip, 0);  // external attributes
            Put32(zip, 0);  // the local header's offset
        }
        zip += name;
        Put16(zip, 1);
        Put16(zip, 16);
        Put64(zip, content.size());
        Put64(zip, content.size());
    };
    header(false);
    zip += content;
    const size_t directory = zip.size();
    header(true);
    const size_t directorySize = zip.size() - directory;
    Put32(zip, 0x06054b50);
    Put16(zip, 0);
    Put16(zip, 0);
    Put16(zip, 1);
    Put16(zip, 1);
    Put32(zip, static_cast<uint32_t>(directorySize));
    Put32(zip, static_cast<uint32_t>(directory));
    Put16(zip, 0);
    return zip;
}

std::string ReadWhole(std::FILE* in) {
    std::string text;
    char block[4096];
    for (size_t got; (got = std::fread(block, 1, sizeof block, in)) > 0;) {
        text.append(block, got);
    }
    return text;
}

TEST(PackedFiles, AMemberSizedInItsZip64FieldIsReadWholeAndChecked) {
    testing_support::ScratchDir dir;
    const std::string content = "date,close\n2024-01-02,10\n2024-01-03,11\n";
    const uint32_t crc = static_cast<uint32_t>(::crc32(
        0, reinterpret_cast<const Bytef*>(content.data()), static_cast<uInt>(content.size())));
    const auto path = dir.Write("big.zip", Zip64Archive("big.csv", content, crc));
    ZipReader zip(path.string());
    ASSERT_EQ(zip.Members().size(), 1u);
    {
        const FileHandle in = zip.Open(0);
        EXPECT_EQ(ReadWhole(in.get()), content);
        EXPECT_FALSE(std::ferror(in.get()));
    }

    const auto wrong = dir.Write("wrong.zip", Zip64Archive("big.csv", content, crc ^ 1));
    ZipReader spoilt(wrong.string());
    const FileHandle in = spoilt.Open(0);
    ReadWhole(in.get());
    EXPECT_TRUE(std::ferror(in.get())) << "a check sum that does not match fails the read";
}

// Every member's bytes come back as they were packed, stored or deflated, empty ones too
// (an empty deflated member is a stream still to be read to its end).
TEST(PackedFiles, MembersReadBackAsTheyWerePacked) {
    testing_support::ScratchDir dir;
    const std::string rows = "date,close\n2024-01-02,117.89\n";
    for (const int method : {0, Z_DEFLATED}) {
        SCOPED_TRACE(method);
        const auto path = dir.Path() / (method == 0 ? "stored.zip" : "deflated.zip");
        testing_support::WriteZip(path, {{"a.csv", rows}, {"empty.csv", ""}}, method);
        ZipReader zip(path.string());
        ASSERT_EQ(zip.Members().size(), 2u);
        for (size_t i = 0; i < 2; ++i) {
            const FileHandle in = zip.Open(i);
            EXPECT_EQ(ReadWhole(in.get()), i == 0 ? rows : "");
            EXPECT_FALSE(std::ferror(in.get())) << zip.Members()[i];
        }
    }
}

// An archive's list is read once for all its readers, and read again as soon as the archive is
// another: rewritten in place at once, with another member of a name as long, its new list.
TEST(PackedFiles, AnArchiveRewrittenAtOnceIsListedAgain) {
    testing_support::ScratchDir dir;
    const auto path = dir.Path() / "market.zip";
    testing_support::WriteZip(path, {{"a.csv", "date,close\n2024-01-02,1\n"}}, Z_DEFLATED);
    EXPECT_EQ(ZipReader(path.string()).Members(), std::vector<std::string>{"a.csv"});
    EXPECT_EQ(ZipReader(path.string()).Members(), std::vector<std::string>{"a.csv"});
    testing_support::WriteZip(path, {{"b.csv", "date,close\n2024-01-02,2\n"}}, Z_DEFLATED);
    ZipReader again(path.string());
    EXPECT_EQ(again.Members(), std::vector<std::string>{"b.csv"});
    EXPECT_EQ(ReadWhole(again.Open(0).get()), "date,close\n2024-01-02,2\n");
}

// Gzip files small and large (a large one unpacked on a thread of its own beside the reading)
// read back byte for byte; one cut short fails to read, never ends early as if whole; one
// closed half read lets go at once.
TEST(PackedFiles, GzipFilesOfAnySizeReadBackWholeOrFail) {
    testing_support::ScratchDir dir;
    std::string large;
    uint32_t state = 12345;
    while (large.size() < (6u << 20)) {  // rows of digits that pack to about half their size
        state = state * 1664525u + 1013904223u;
        large += "2024-01-02," + std::to_string(state % 100000) + "." +
                 std::to_string(state >> 20 & 0xFF) + '\n';
    }
    for (const std::string& text : {std::string("date,close\n2024-01-02,1\n"), large}) {
        SCOPED_TRACE(text.size());
        const auto path = dir.Path() / "rows.csv.gz";
        const gzFile out = ::gzopen(path.c_str(), "wb");
        ASSERT_NE(out, nullptr);
        ASSERT_EQ(::gzwrite(out, text.data(), static_cast<unsigned>(text.size())),
                  static_cast<int>(text.size()));
        ::gzclose(out);
        if (text.size() > 1000) {
            EXPECT_GT(std::filesystem::file_size(path), 256u << 10)
                << "unpacked beside its reading";
        }
        {
            const FileHandle in = OpenGzip(path.string());
            EXPECT_EQ(ReadWhole(in.get()), text);
            EXPECT_FALSE(std::ferror(in.get()));
        }
        {
            const FileHandle in = OpenGzip(path.string());
            char some[100];
            EXPECT_EQ(std::fread(some, 1, sizeof some, in.get()),
                      std::min(sizeof some, text.size()));
        }  // closed half read
        // Cut short: what was read is the file's start, and then the read fails.
        std::filesystem::resize_file(path, std::filesystem::file_size(path) * 2 / 3);
        const FileHandle cut = OpenGzip(path.string());
        const std::string start = ReadWhole(cut.get());
        EXPECT_TRUE(std::ferror(cut.get()));
        EXPECT_EQ(errno, EBADMSG);
        EXPECT_LT(start.size(), text.size());
        EXPECT_EQ(text.compare(0, start.size(), start), 0);
    }
}

}  // namespace
}  // namespace kestova
