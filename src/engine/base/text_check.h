// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <algorithm>
#include <string>
#include <string_view>

// Small checks and changes of text: blanks, ASCII case, UTF-8, control characters made
// visible.
namespace kestova {

// A blank: the space or the tab.
inline bool IsBlank(char c) {
    return c == ' ' || c == '\t';
}

// The text without the blanks (spaces and tabs) around it.
std::string_view Trimmed(std::string_view text);

// True when the text is empty or only blanks.
inline bool IsBlankLine(std::string_view text) {
    return std::all_of(text.begin(), text.end(), IsBlank);
}

inline char AsciiLower(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

// True when the texts differ at most in the case of ASCII letters.
bool SameIgnoringAsciiCase(std::string_view a, std::string_view b);

// True when every byte is ASCII.
bool IsAscii(std::string_view text);

// True when the bytes are well-formed GB18030 (GBK's two-byte and GB18030's four-byte
// sequences): what Chinese trading software writes.
bool IsGb18030(std::string_view text);

// True when the bytes are well-formed UTF-8 (no overlong forms, no surrogates, nothing past
// U+10FFFF).
bool IsUtf8(std::string_view text);

// The text with every control character shown as an escape, so a message cannot cut itself
// short at a NUL byte or send a control sequence to a terminal: NUL as \0, the C0 controls and
// DEL as \xHH, the C1 controls (U+0080 to U+009F) as \uHHHH.
std::string EscapeControls(std::string_view text);

// A file's text as a message quotes it: whole up to `most` bytes, else its start up to a
// character's end and "...": a line of thousands of characters is not echoed whole.
inline constexpr size_t kQuotedTextBytes = 200;
std::string Excerpt(std::string_view text, size_t most = kQuotedTextBytes);

}  // namespace kestova
