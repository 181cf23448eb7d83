// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>
#include <vector>

// --output FILE: standard output written to a file as a picture is written, whole or not at
// all: into a scratch file beside it, renamed over it once the run has ended, never over a file
// the run reads.
namespace kestova::cli {

class OutputFile {
public:
    // Standard output goes to a scratch file beside `path` from now on. Throws UsageError for
    // a path that is one of `inputs`, Error where the scratch file cannot be made.
    OutputFile(const std::string& path, const std::vector<std::string>& inputs);
    // The run has ended: the file takes its output. Throws Error where it cannot.
    void Commit();
    // Not committed: the file stays as it was, the scratch file goes.
    ~OutputFile();
    OutputFile(const OutputFile&) = delete;
    OutputFile& operator=(const OutputFile&) = delete;

private:
    void Restore();

    std::string path_;
    std::string target_;   // the file a link at the path names
    std::string scratch_;  // empty: written through (a FIFO, a terminal)
    int saved_ = -1;       // standard output as it was
};

}  // namespace kestova::cli
