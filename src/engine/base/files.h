// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

// Opening the files the program reads.
namespace kestova {

struct FileCloser {
    void operator()(std::FILE* file) const { std::fclose(file); }
};
using FileHandle = std::unique_ptr<std::FILE, FileCloser>;

// Opens `path` for reading when it is a regular file: a FIFO or a device, which could keep the
// reader waiting for ever, is refused without waiting. Throws CannotRead with the reason.
FileHandle OpenRegularFile(const std::string& path);

// The bytes of a regular file of up to `most` bytes, read whole at once (a market's thousands
// of small exports, each read with a few system calls); nothing for a larger one, which is read
// as it streams. Throws CannotRead as OpenRegularFile does, and for a read that fails.
std::optional<std::string> ReadSmallFile(const std::string& path, size_t most);
// `bytes` as a stream to read; throws CannotRead naming `path` where none can be made.
FileHandle StreamOfBytes(std::string bytes, const std::string& path);

// Writes `content` to a new temporary file beside `path` (".<name>.XXXXXX"), with the
// permissions `path` has (or the user's usual ones), flushed to disk. Returns its name;
// nothing on failure, with errno saying why and no file left.
std::optional<std::string> WriteTemporary(const std::filesystem::path& path,
                                          std::string_view content);
// Makes a rename in the folder of `path` durable.
void SyncFolder(const std::filesystem::path& path);
// The file a chain of symbolic links ends at (the path itself when it is no link): a save
// replaces that file and leaves the links in place. A link is followed only where the kernel
// would follow it: never another user's link in a folder that is sticky and world-writable
// (/tmp, a shared folder), unless the folder is that user's; there it throws Error
// ("cannot write <path>: ...").
std::filesystem::path LinkTarget(const std::filesystem::path& path);
// Replaces `path` with `content` whole, or leaves it as it was: written beside it first and
// renamed over it once complete. A link's target is replaced, the link kept; a FIFO or a
// character device is written through; anything else that is no regular file (a folder, a
// disk) is refused. Throws
// Error("cannot write <path>: <reason>").
void ReplaceFile(const std::filesystem::path& path, std::string_view content);

// What tells a file written again, by an exporter that rewrites it while it is followed: its
// size and when it last changed (in nanoseconds); of a folder, its files' sizes summed and the
// latest change among them; a size of -1 where nothing is at the path (a file between the two
// steps of a rename).
struct FileStamp {
    intmax_t size = -1;
    intmax_t changed = 0;
    friend bool operator==(const FileStamp&, const FileStamp&) = default;
};
FileStamp StampOf(const std::filesystem::path& path);
// Whether the file's last line is whole: it ends with a line end. True for a folder, an empty
// file or one that cannot be read: nothing to wait for.
bool EndsWithLineEnd(const std::filesystem::path& path);

}  // namespace kestova
