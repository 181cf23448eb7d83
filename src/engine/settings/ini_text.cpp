// SPDX-License-Identifier: GPL-3.0-or-later
#include "settings/ini_text.h"

#include <algorithm>
#include <cctype>
#include <stdexcept>

#include "base/text_check.h"
#include "reading/delimited_text.h"

namespace kestova {
namespace {

std::string_view Unquote(std::string_view v) {
    if (v.size() >= 2 && (v.front() == '"' || v.front() == '\'') && v.back() == v.front()) {
        return v.substr(1, v.size() - 2);
    }
    return v;
}

enum class LineKind { Other, Section, Key };

struct Line {
    size_t begin = 0;  // first byte of the line
    size_t end = 0;    // one past its last byte, line end excluded
    size_t next = 0;   // one past its line end
    LineKind kind = LineKind::Other;
    std::string_view name;   // section or key name, trimmed
    std::string_view value;  // key value, trimmed and unquoted
};

// Reads the lines of an INI text one at a time: memory stays the same whatever the length.
class LineCursor {
public:
    explicit LineCursor(std::string_view content)
        : content_(content),
          p_(content.substr(0, kUtf8Bom.size()) == kUtf8Bom ? kUtf8Bom.size() : 0) {}

    bool Next(Line& line) {
        if (p_ >= content_.size()) {
            return false;
        }
        line = Line{};
        line.begin = p_;
        const size_t end = content_.find_first_of("\r\n", p_);
        p_ = end == std::string_view::npos ? content_.size() : end;
        line.end = p_;
        if (p_ < content_.size() && content_[p_] == '\r') {
            ++p_;
        }
        if (p_ < content_.size() && content_[p_] == '\n' &&
            (p_ == line.end || content_[p_ - 1] == '\r')) {
            ++p_;
        }
        line.next = p_;
        const std::string_view text = Trimmed(content_.substr(line.begin, line.end - line.begin));
        if (!text.empty() && text.front() == '[') {
            const size_t close = text.find(']');
            line.kind = LineKind::Section;
            line.name =
                Trimmed(text.substr(1, close == std::string_view::npos ? close : close - 1));
        } else if (!text.empty() && text.front() != ';') {
            if (const size_t eq = text.find('='); eq != std::string_view::npos) {
                line.kind = LineKind::Key;
                line.name = Trimmed(text.substr(0, eq));
                line.value = Unquote(Trimmed(text.substr(eq + 1)));
            }
        }
        return true;
    }

private:
    std::string_view content_;
    size_t p_;
};

struct Place {
    std::optional<Line> section;  // the first matching section's header line
    std::optional<Line> key;      // the first matching key line inside it
    std::optional<Line> lastKey;  // the section's last key line
};

Place Locate(std::string_view content, std::string_view section, std::string_view key) {
    Place place;
    LineCursor cursor(content);
    Line line;
    while (cursor.Next(line)) {
        if (line.kind == LineKind::Section) {
            if (place.section) {
                break;  // the first matching section ends here
            }
            if (SameIgnoringAsciiCase(line.name, section)) {
                place.section = line;
            }
        } else if (place.section && line.kind == LineKind::Key) {
            place.lastKey = line;
            if (!place.key && SameIgnoringAsciiCase(line.name, key)) {
                place.key = line;
            }
        }
    }
    return place;
}

std::string_view LineEnd(std::string_view content) {
    const size_t p = content.find_first_of("\r\n");
    if (p == std::string_view::npos || content[p] == '\n') {
        return "\n";
    }
    return (p + 1 < content.size() && content[p + 1] == '\n') ? "\r\n" : "\r";
}

// The value as it must stand in the file to be read back unchanged: blanks at either end, or
// a pair of outer quotes, would be taken off by the reader, so such a value is quoted.
std::string StoredForm(std::string_view value) {
    const bool needsQuotes = !value.empty() && (IsBlank(value.front()) || IsBlank(value.back()) ||
                                                Unquote(value) != value);
    std::string stored;
    if (needsQuotes) {
        stored += '"';
    }
    stored += value;
    if (needsQuotes) {
        stored += '"';
    }
    return stored;
}

}  // namespace

std::optional<std::string> FindIniValue(std::string_view content, std::string_view section,
                                        std::string_view key) {
    const Place place = Locate(content, section, key);
    if (!place.key) {
        return std::nullopt;
    }
    return std::string(place.key->value);
}

std::optional<long> FindIniLine(std::string_view content, std::string_view section,
                                std::string_view key) {
    const Place place = Locate(content, section, key);
    if (!place.key) {
        return std::nullopt;
    }
    long line = 1;
    for (size_t i = 0; i < place.key->begin; ++i) {
        // LF, CRLF and CR each end a line.
        if (content[i] == '\n' ||
            (content[i] == '\r' && (i + 1 >= content.size() || content[i + 1] != '\n'))) {
            ++line;
        }
    }
    return line;
}

std::string SetIniValue(std::string_view content, std::string_view section, std::string_view key,
                        std::string_view value) {
    if (value.find_first_of(std::string_view("\r\n\0", 3)) != std::string_view::npos) {
        throw std::invalid_argument("a settings value cannot hold a line break or a NUL byte");
    }
    const Place place = Locate(content, section, key);
    const std::string_view eol = LineEnd(content);
    const std::string keyLine = std::string(key) + "=" + StoredForm(value);
    std::string out(content);
    if (place.key) {
        const Line& line = *place.key;
        if (line.value == value) {
            return out;
        }
        out.replace(line.begin, line.end - line.begin, keyLine);
    } else if (place.section) {
        const Line& after = place.lastKey ? *place.lastKey : *place.section;
        std::string insert = after.next == after.end ? std::string(eol) : std::string();
        insert += keyLine;
        insert += eol;
        out.insert(after.next, insert);
    } else {
        if (!out.empty() && out.back() != '\n' && out.back() != '\r') {
            out += eol;
        }
        out += '[';
        out += section;
        out += ']';
        out += eol;
        out += keyLine;
        out += eol;
    }
    return out;
}

}  // namespace kestova
