// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Packed exports made for tests: a zip archive of members, a gzip file.

#include <gtest/gtest.h>
#include <unzip.h>
#include <zip.h>
#include <zlib.h>

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

namespace kestova::testing_support {

// A zip archive at `path` holding `members` (name, content), deflated (or stored, with
// `method` 0).
inline void WriteZip(const std::filesystem::path& path,
                     const std::vector<std::pair<std::string, std::string>>& members,
                     int method = Z_DEFLATED) {
    zipFile zip = zipOpen64(path.c_str(), APPEND_STATUS_CREATE);
    ASSERT_NE(zip, nullptr);
    for (const auto& [name, content] : members) {
        zip_fileinfo info{};
        ASSERT_EQ(zipOpenNewFileInZip(zip, name.c_str(), &info, nullptr, 0, nullptr, 0, nullptr,
                                      method, Z_DEFAULT_COMPRESSION),
                  ZIP_OK);
        zipWriteInFileInZip(zip, content.data(), static_cast<unsigned>(content.size()));
        zipCloseFileInZip(zip);
    }
    zipClose(zip, nullptr);
}

// A gzip file at `path` holding `content`.
inline void WriteGzip(const std::filesystem::path& path, const std::string& content) {
    gzFile out = gzopen(path.c_str(), "wb");
    ASSERT_NE(out, nullptr);
    gzwrite(out, content.data(), static_cast<unsigned>(content.size()));
    gzclose(out);
}

}  // namespace kestova::testing_support
