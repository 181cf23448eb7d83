// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

// One key of an INI file, read and written with these rules:
// section and key names match regardless of case; blanks around names and values do not
// count; one matching pair of outer quotes is removed from a value; ";" starts a comment line;
// lines before the first section are ignored; the first of duplicate sections and keys wins;
// CRLF, LF and CR line ends are read, and a UTF-8 BOM is skipped.
namespace kestova {

// The value of `key` in `section` of an INI text, or nothing when the section or key is absent.
std::optional<std::string> FindProfileValue(std::string_view content, std::string_view section,
                                            std::string_view key);

// The INI text with `key` of `section` set to `value`: the first such line is replaced in place,
// or the key is added after the section's last key, or the section is added at the end. Every
// other byte stays as it was; new lines take the file's line end. Returns `content` unchanged
// when the value is already stored. Throws std::invalid_argument for a value holding a line
// break or a NUL byte, which no INI line can carry.
std::string SetProfileValue(std::string_view content, std::string_view section,
                            std::string_view key, std::string_view value);

// The largest settings file read: far beyond any list a person keeps, small enough that a
// wrong file (a disk image, a log) cannot take the program's memory.
inline constexpr uintmax_t kMaxProfileSize = 16 << 20;

// The file's value, or nothing when there is no file (or a folder stands in its place) or it
// lacks the section or key. Throws Error for a file that cannot serve: one that cannot be read
// ("Cannot read <path>: <reason>"), is not a regular file, is larger than kMaxProfileSize, or
// is UTF-16 ("data.ini is UTF-16; save it as UTF-8"). Memory stays proportional to the size.
std::optional<std::string> ReadProfileString(const std::filesystem::path& path,
                                             std::string_view section, std::string_view key);

// Sets the value in the file, creating file, section or key where missing. Writes nothing when
// the value is already stored. A symbolic link is followed: the file it names is replaced,
// the link stays. A file the user may not write, or one that another program keeps rewriting
// while we save, is Error("Unable to write to <path>"); a file that cannot be read throws as
// ReadProfileString does. In every failure the old file is untouched. Temporaries of ours
// older than a minute, left by a save that was killed, are removed.
void WriteProfileString(const std::filesystem::path& path, std::string_view section,
                        std::string_view key, std::string_view value);

// Tests only: runs `hook` in every save after the new content is on disk and before it
// replaces the file, where another program's write would race with ours.
void SetBeforeReplaceHookForTesting(std::function<void()> hook);

// Replaces the file's content as one step: a temporary file in the same folder, every byte
// checked, flushed to disk, renamed over the target. On failure the temporary file is removed
// and Error("Unable to write to <path>") is thrown.
void SaveFileAtomically(const std::filesystem::path& path, std::string_view content);

}  // namespace kestova
