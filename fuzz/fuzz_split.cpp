// SPDX-License-Identifier: GPL-3.0-or-later
// A file split for threads over any bytes and any number of parts: the parts follow each other
// without a gap or an overlap from the start to the end of the file, each after the first
// starts at a line start the rule allows, and none is empty. The keyed hash of names agrees
// with itself: every name added is found, and a name is found only once added.
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "base/error.h"
#include "base/keyed_hash.h"
#include "file_parts.h"

namespace {

void CheckSplit(const std::string& bytes, int count, uintmax_t start) {
    static const std::string path = [] {
        char name[] = "/tmp/kestova-fuzz-split-XXXXXX";
        const int fd = ::mkstemp(name);
        ::close(fd);
        return std::string(name);
    }();
    std::FILE* out = std::fopen(path.c_str(), "wb");
    std::fwrite(bytes.data(), 1, bytes.size(), out);
    std::fclose(out);
    const int fd = ::open(path.c_str(), O_RDONLY);
    // Parts may start only where a line does not begin with '#'.
    const auto rule = [](std::string_view, std::string_view line) {
        return line.empty() || line.front() != '#';
    };
    std::vector<kestova::cli::FilePart> parts;
    try {
        parts = kestova::cli::SplitFile(fd, "input", start, count, rule);
    } catch (const kestova::Error&) {
        ::close(fd);
        return;
    }
    ::close(fd);
    uintmax_t at = start;
    for (size_t i = 0; i < parts.size(); ++i) {
        const kestova::cli::FilePart& part = parts[i];
        // The first part may be empty (rows start at the end); no other is.
        if (part.begin != at || part.end < part.begin || (i > 0 && part.end == part.begin) ||
            part.end > bytes.size()) {
            std::abort();
        }
        if (i > 0 && (bytes[part.begin - 1] != '\n' || bytes[part.begin] == '#')) {
            std::abort();  // not at a line start the rule allows
        }
        at = part.end;
    }
    if (!parts.empty() && at != bytes.size()) {
        std::abort();
    }
}

void CheckHashes(const std::string& bytes) {
    kestova::NameHashSet set;
    std::vector<std::string_view> names;
    for (size_t from = 0; from <= bytes.size();) {
        const size_t end = std::min(bytes.find('\n', from), bytes.size());
        names.push_back(std::string_view(bytes).substr(from, end - from));
        from = end + 1;
    }
    for (size_t i = 0; i < names.size(); ++i) {
        const kestova::NameHash h = kestova::HashOfName(names[i]);
        bool before = false;
        for (size_t j = 0; j < i; ++j) {
            before = before || names[j] == names[i];
        }
        if (set.Contains(h) != before) {
            std::abort();
        }
        set.Insert(h);
        if (!set.Contains(h)) {
            std::abort();
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 2) {
        return 0;
    }
    const int count = 1 + data[0] % 16;
    const std::string bytes(reinterpret_cast<const char*>(data + 2), size - 2);
    // The rows start within the file, after its head.
    CheckSplit(bytes, count, std::min<uintmax_t>(data[1] % 64, bytes.size()));
    CheckHashes(bytes);
    return 0;
}
