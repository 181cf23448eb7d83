// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

// What a price file's first bytes and lines say of it: that it is no text at all (an archive,
// a spreadsheet, a picture, binary data), or in which encoding its text is written.
namespace kestova {

// What the reader knows of a file's encoding.
enum class TextEncoding {
    Undecided,  // ASCII so far: the first line that is not decides
    Utf8,
    Gb18030,
    Given,  // the user's
    // Another the file's text shows (a spreadsheet's code page: WINDOWS-1252, -1250, -1251,
    // -1254, KOI8-R, SHIFT_JIS, BIG5, CP949), by its name in EncodingChoice.
    Detected,
};

// A kind of file that is no text, told by its first bytes.
struct NotText {
    const char* key;   // what front ends know it by: "gzip", "xls", "binary"...
    const char* what;  // in words: "a gzip archive"
};
// The kind of file whose first line starts `start`, where its first bytes say one; binary
// data where one of `firstLines` holds a control byte that text exports never hold (a NUL,
// anything below a blank but tabs, form feeds and line ends).
std::optional<NotText> NotTextOf(const std::vector<std::string_view>& firstLines);

// A line of a file's start, with its number in the file.
struct NumberedLine {
    std::string_view text;
    long number = 0;
};
// The encoding the lines of a file's start show, where nobody named one. ASCII lines say
// nothing; where every other line is UTF-8, UTF-8. Text of Chinese characters (in GB2312's
// rows, as Chinese trading software writes them) is GB18030. Else a maintained detector
// (uchardet) reads those lines, and the code page it sees is taken; where it sees none it
// knows, GB18030 where the lines are that. Still Undecided where all is ASCII. `decidedAt` is the
// number of the first line that counted.
struct EncodingChoice {
    TextEncoding encoding = TextEncoding::Undecided;
    long decidedAt = 0;
    std::string name;  // iconv's name of a Detected one; "GB18030" for GB18030
};
EncodingChoice ChooseEncoding(const std::vector<NumberedLine>& lines);

// GB18030 text as UTF-8; nothing where it is not GB18030.
std::optional<std::string> FromGb18030(std::string_view text);
// Text in `encoding` (iconv's name) as UTF-8; nothing where it is not text in it.
std::optional<std::string> ToUtf8(std::string_view text, const std::string& encoding);

}  // namespace kestova
