// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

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
std::optional<std::string> FindIniValue(std::string_view content, std::string_view section,
                                        std::string_view key);

// The number (from 1) of the line that holds `key` of `section`, or nothing.
std::optional<long> FindIniLine(std::string_view content, std::string_view section,
                                std::string_view key);

// The INI text with `key` of `section` set to `value`: the first such line is replaced in place,
// or the key is added after the section's last key, or the section is added at the end. Every
// other byte stays as it was; new lines take the file's line end. Returns `content` unchanged
// when the value is already stored. Throws std::invalid_argument for a value holding a line
// break or a NUL byte, which no INI line can carry.
std::string SetIniValue(std::string_view content, std::string_view section, std::string_view key,
                        std::string_view value);

}  // namespace kestova
