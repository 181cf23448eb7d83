// SPDX-License-Identifier: GPL-3.0-or-later
// Packed exports over any bytes. The bytes packed (a gzip file, a zip archive of them, stored
// and deflated) read back as the same bytes, byte for byte: a wrong reading, which a crash
// would never show, is caught here. The bytes as an archive or a gzip file themselves read,
// or fail, without a crash or a read past what they hold.
#include <unistd.h>
#include <zip.h>
#include <zlib.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "base/error.h"
#include "reading/packed_files.h"

namespace {

std::string ScratchPath(const char* kind) {
    static const std::string folder = [] {
        char name[] = "/tmp/kestova-fuzz-XXXXXX";
        return std::string(::mkdtemp(name));
    }();
    return folder + "/" + kind;
}

void WriteFile(const std::string& path, const std::string& bytes) {
    std::FILE* out = std::fopen(path.c_str(), "wb");
    std::fwrite(bytes.data(), 1, bytes.size(), out);
    std::fclose(out);
}

// Everything the stream gives, and whether it ended in an error.
std::string ReadAll(std::FILE* in, bool& failed) {
    std::string text;
    char block[4096];
    for (size_t got; (got = std::fread(block, 1, sizeof block, in)) > 0;) {
        text.append(block, got);
    }
    failed = std::ferror(in) != 0;
    return text;
}

void CheckZipOf(const std::string& bytes, int method) {
    const std::string path = ScratchPath("made.zip");
    zipFile zip = zipOpen64(path.c_str(), APPEND_STATUS_CREATE);
    zip_fileinfo info{};
    zipOpenNewFileInZip(zip, "member.csv", &info, nullptr, 0, nullptr, 0, nullptr, method,
                        Z_DEFAULT_COMPRESSION);
    zipWriteInFileInZip(zip, bytes.data(), static_cast<unsigned>(bytes.size()));
    zipCloseFileInZip(zip);
    zipClose(zip, nullptr);
    kestova::ZipReader reader(path);
    const kestova::FileHandle in = reader.Open(0);
    bool failed = false;
    if (ReadAll(in.get(), failed) != bytes || failed) {
        std::abort();  // the member read otherwise than it was written
    }
}

void CheckGzipOf(const std::string& bytes) {
    const std::string path = ScratchPath("made.gz");
    gzFile out = gzopen(path.c_str(), "wb");
    gzwrite(out, bytes.data(), static_cast<unsigned>(bytes.size()));
    gzclose(out);
    const kestova::FileHandle in = kestova::OpenGzip(path);
    bool failed = false;
    if (ReadAll(in.get(), failed) != bytes || failed) {
        std::abort();
    }
}

void ReadAsPacked(const std::string& bytes) {
    const std::string path = ScratchPath("given");
    WriteFile(path, bytes);
    try {
        kestova::ZipReader reader(path);
        for (size_t i = 0; i < reader.Members().size() && i < 8; ++i) {
            try {
                const kestova::FileHandle in = reader.Open(i);
                bool failed = false;
                ReadAll(in.get(), failed);
            } catch (const kestova::Error&) {
            }
        }
    } catch (const kestova::Error&) {
    }
    try {
        const kestova::FileHandle in = kestova::OpenGzip(path);
        bool failed = false;
        ReadAll(in.get(), failed);
    } catch (const kestova::Error&) {
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    CheckZipOf(bytes, 0);
    CheckZipOf(bytes, Z_DEFLATED);
    CheckGzipOf(bytes);
    ReadAsPacked(bytes);
    return 0;
}
