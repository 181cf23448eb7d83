// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

// The settings file on disk: one key of an INI file read and written by the rules of
// ini_text.h, the file replaced in one step.
namespace kestova {

// The largest settings file read: far beyond any list a person keeps, small enough that a
// wrong file (a disk image, a log) cannot take the program's memory.
inline constexpr uintmax_t kMaxSettingsFileSize = 16 << 20;

// The file's value, or nothing when there is no file (or a folder stands in its place) or it
// lacks the section or key. Throws Error for a file that cannot serve: one that cannot be read
// ("Cannot read <path>: <reason>"), is not a regular file, is larger than kMaxSettingsFileSize, or
// is UTF-16 ("data.ini is UTF-16; save it as UTF-8"). Memory stays proportional to the size.
std::optional<std::string> ReadSettingsValue(const std::filesystem::path& path,
                                             std::string_view section, std::string_view key);

// The number of the line of the file that holds the key, or nothing; throws as
// ReadSettingsValue does.
std::optional<long> ReadSettingsLine(const std::filesystem::path& path, std::string_view section,
                                     std::string_view key);

// Sets the value in the file, creating file, section or key where missing. Writes nothing when
// the value is already stored. A symbolic link is followed: the file it names is replaced,
// the link stays. A file the user may not write, or one that another program keeps rewriting
// while we save, is Error("Unable to write to <path>"); a file that cannot be read throws as
// ReadSettingsValue does. In every failure the old file is untouched. Temporaries of ours
// older than a minute, left by a save that was killed, are removed.
void WriteSettingsValue(const std::filesystem::path& path, std::string_view section,
                        std::string_view key, std::string_view value);

// What tells one version of a file from another (device, inode, size, modification time),
// as text to compare; empty when there is no file. Another program's save changes it.
std::string FileVersion(const std::filesystem::path& path);

// Tests only: runs `hook` in every save after the new content is on disk and before it
// replaces the file, where another program's write would race with ours.
void SetBeforeReplaceHookForTesting(std::function<void()> hook);

}  // namespace kestova
