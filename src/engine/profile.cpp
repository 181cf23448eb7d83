/*
 * Looks up and changes single values in INI-style text, and keeps the rest of the text byte for
 * byte. The content is split into lines that remember their byte offsets, the wanted section and
 * key are located among them, and a change is spliced in at those offsets. Lookup and change work
 * on strings alone; the path-taking functions add reading and saving around them. A save writes a
 * temporary file beside the target and renames it over the old one, so the target's name leads to
 * either the old or the new content, not to half of it.
 */
#include "profile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <stdexcept>
#include <vector>

#include "error.h"

namespace kestova {
namespace {

constexpr std::string_view kBom = "\xEF\xBB\xBF";

bool IsBlank(char c) {
    return c == ' ' || c == '\t';
}

std::string_view Trim(std::string_view s) {
    while (!s.empty() && IsBlank(s.front())) {
        s.remove_prefix(1);
    }
    while (!s.empty() && IsBlank(s.back())) {
        s.remove_suffix(1);
    }
    return s;
}

// Equal but for the case of ASCII letters; other bytes must match exactly.
bool SameName(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) {
        return false;
    }
    for (size_t i = 0; i < a.size(); ++i) {
        auto lower = [](char c) {
            return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
        };
        if (lower(a[i]) != lower(b[i])) {
            return false;
        }
    }
    return true;
}

// Takes off one matching outer pair only: "'x'" in double quotes gives 'x' with its single quotes.
// The length test keeps a lone quote from counting as both ends.
std::string_view Unquote(std::string_view v) {
    if (v.size() >= 2 && (v.front() == '"' || v.front() == '\'') && v.back() == v.front()) {
        return v.substr(1, v.size() - 2);
    }
    return v;
}

enum class LineKind { Other, Section, Key };

// The offsets let SetProfileValue edit the original text in place. The views point into that text,
// so it must outlive the line.
struct Line {
    size_t begin = 0;  // first byte of the line
    size_t end = 0;    // one past its last byte, line end excluded
    size_t next = 0;   // one past its line end
    LineKind kind = LineKind::Other;
    std::string_view name;   // section or key name, trimmed
    std::string_view value;  // key value, trimmed and unquoted
};

std::vector<Line> SplitLines(std::string_view content) {
    std::vector<Line> lines;
    // Offsets start after the mark instead of cutting it off, so an edit keeps it in the file.
    size_t p = content.substr(0, kBom.size()) == kBom ? kBom.size() : 0;
    while (p < content.size()) {
        Line line;
        line.begin = p;
        while (p < content.size() && content[p] != '\r' && content[p] != '\n') {
            ++p;
        }
        line.end = p;
        // CR, LF and CRLF each end one line. A line end at the very end of the content starts no
        // further empty line.
        if (p < content.size() && content[p] == '\r') {
            ++p;
        }
        if (p < content.size() && content[p] == '\n' && (p == line.end || content[p - 1] == '\r')) {
            ++p;
        }
        line.next = p;
        const std::string_view text = Trim(content.substr(line.begin, line.end - line.begin));
        if (!text.empty() && text.front() == '[') {
            const size_t close = text.find(']');
            line.kind = LineKind::Section;
            // Text after the bracket is ignored. For "[ab]" the bracket is at 3, so 2 characters
            // are taken; without a bracket the rest of the line is the name.
            line.name = Trim(text.substr(1, close == std::string_view::npos ? close : close - 1));
        } else if (!text.empty() && text.front() != ';') {
            // The first equals sign divides the line: "a=b=c" is key a with value b=c. A line
            // without one stays Other, and is kept but not matched.
            if (const size_t eq = text.find('='); eq != std::string_view::npos) {
                line.kind = LineKind::Key;
                line.name = Trim(text.substr(0, eq));
                line.value = Unquote(Trim(text.substr(eq + 1)));
            }
        }
        lines.push_back(line);
    }
    return lines;
}

struct Place {
    std::optional<size_t> section;  // index of the first matching section's header line
    std::optional<size_t> key;      // index of the first matching key line inside it
    std::optional<size_t> lastKey;  // index of the section's last key line
};

// Only the first section of the name counts, and in it the first key of the name; later duplicates
// are neither read nor changed. Keys above the first section header are not matched.
Place Locate(const std::vector<Line>& lines, std::string_view section, std::string_view key) {
    Place place;
    for (size_t i = 0; i < lines.size(); ++i) {
        const Line& line = lines[i];
        if (line.kind == LineKind::Section) {
            if (place.section) {
                break;  // the first matching section ends here
            }
            if (SameName(line.name, section)) {
                place.section = i;
            }
        } else if (place.section && line.kind == LineKind::Key) {
            place.lastKey = i;
            if (!place.key && SameName(line.name, key)) {
                place.key = i;
            }
        }
    }
    return place;
}

// The first line end found sets the style for added lines; text without one gets LF.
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
    // A value 'x' is stored as "'x'", from which the reader removes just the outer pair. An empty
    // value is stored bare, and testing for it first keeps front() and back() off an empty view.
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

[[noreturn]] void ThrowUnwritable(const std::filesystem::path& path) {
    throw Error("Unable to write to " + path.string());
}

}  // namespace

// Nothing means that the section or the key is absent; a line "key=" gives an empty string
// instead. The result is a copy, independent of `content`.
std::optional<std::string> FindProfileValue(std::string_view content, std::string_view section,
                                            std::string_view key) {
    const std::vector<Line> lines = SplitLines(content);
    const Place place = Locate(lines, section, key);
    if (!place.key) {
        return std::nullopt;
    }
    return std::string(lines[*place.key].value);
}

std::string SetProfileValue(std::string_view content, std::string_view section,
                            std::string_view key, std::string_view value) {
    // The explicit length keeps the NUL in the set, which would otherwise end the literal. A line
    // break in the value would split it into two lines when read back.
    if (value.find_first_of(std::string_view("\r\n\0", 3)) != std::string_view::npos) {
        throw std::invalid_argument("a profile value cannot hold a line break or a NUL byte");
    }
    const std::vector<Line> lines = SplitLines(content);
    const Place place = Locate(lines, section, key);
    const std::string_view eol = LineEnd(content);
    const std::string keyLine = std::string(key) + "=" + StoredForm(value);
    std::string out(content);
    if (place.key) {
        const Line& line = lines[*place.key];
        // A value that already reads the same leaves the line's own spacing and quotes alone, and
        // lets WriteProfileString skip the save.
        if (line.value == value) {
            return out;
        }
        // The line end lies outside the replaced range, so the line keeps the one it had.
        out.replace(line.begin, line.end - line.begin, keyLine);
    } else if (place.section) {
        // The new key follows the section's last key, or its header if it has none, so that blank
        // lines and comments before the next section stay below it.
        const Line& after = lines[place.lastKey.value_or(*place.section)];
        // The two offsets are equal only when the text stops without a line end; one is then added
        // first, or the key would join that line.
        std::string insert = after.next == after.end ? std::string(eol) : std::string();
        insert += keyLine;
        insert += eol;
        out.insert(after.next, insert);
    } else {
        // Completes an unfinished last line so that the new header starts on its own.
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

namespace {

// Gives nothing when opening or reading fails, and an empty string for an empty file;
// WriteProfileString relies on the difference.
std::optional<std::string> ReadWholeFile(const std::filesystem::path& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        return std::nullopt;
    }
    std::string data;
    char buf[65536];
    for (;;) {
        const ssize_t n = ::read(fd, buf, sizeof buf);
        if (n < 0) {
            if (errno == EINTR) {
                continue;
            }
            ::close(fd);
            return std::nullopt;
        }
        if (n == 0) {
            break;
        }
        data.append(buf, static_cast<size_t>(n));
    }
    ::close(fd);
    return data;
}

}  // namespace

// A file that cannot be read and a key that is not there give the same answer: nothing.
std::optional<std::string> ReadProfileString(const std::filesystem::path& path,
                                             std::string_view section, std::string_view key) {
    const std::optional<std::string> content = ReadWholeFile(path);
    if (!content) {
        return std::nullopt;
    }
    return FindProfileValue(*content, section, key);
}

void WriteProfileString(const std::filesystem::path& path, std::string_view section,
                        std::string_view key, std::string_view value) {
    std::string old;
    std::error_code ec;
    // A path that does not exist starts from empty text, so the first write creates the file with
    // its section and key.
    if (std::filesystem::exists(path, ec)) {
        std::optional<std::string> content = ReadWholeFile(path);
        if (!content) {
            ThrowUnwritable(path);  // never replace a file we could not read
        }
        old = std::move(*content);
    }
    std::string updated;
    try {
        updated = SetProfileValue(old, section, key, value);
    } catch (const std::invalid_argument&) {
        ThrowUnwritable(path);
    }
    if (updated == old) {
        return;
    }
    SaveFileAtomically(path, updated);
}

void SaveFileAtomically(const std::filesystem::path& path, std::string_view content) {
    // The temporary file must share the target's folder, because a rename cannot cross file
    // systems.
    const std::filesystem::path folder = path.has_parent_path() ? path.parent_path() : ".";
    std::string hiddenName = ".";
    hiddenName += path.filename().string();
    hiddenName += ".XXXXXX";
    std::string tmpName = (folder / hiddenName).string();
    // mkstemp writes the name it chose over the X's in tmpName, which the rename and the cleanup
    // below then use.
    const int fd = ::mkstemp(tmpName.data());
    if (fd < 0) {
        ThrowUnwritable(path);
    }
    bool ok = true;
    size_t done = 0;
    while (ok && done < content.size()) {
        // A write may take fewer bytes than asked, so the loop goes on from `done` until all are
        // written or one fails.
        const ssize_t n = ::write(fd, content.data() + done, content.size() - done);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        ok = n > 0;
        done += ok ? static_cast<size_t>(n) : 0;
    }
    // Keep the old file's permissions; a new file gets the usual ones for the user's umask.
    struct stat st {};
    mode_t mode = 0;
    if (::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode)) {
        mode = st.st_mode & 07777;
    } else {
        // The umask can only be read by setting it, so it is put back at once. With a umask of 022
        // a new file gets 0644; mkstemp alone would leave it readable by its owner only.
        const mode_t mask = ::umask(0);
        ::umask(mask);
        mode = 0666 & ~mask;
    }
    ok = ok && ::fchmod(fd, mode) == 0;
    // The data must reach the disk before the rename, or a crash could leave the target's name on
    // incomplete content.
    ok = ok && ::fsync(fd) == 0;
    // close stands first so that it runs even after an earlier failure; the other steps are
    // skipped then.
    ok = (::close(fd) == 0) && ok;
    ok = ok && ::rename(tmpName.c_str(), path.c_str()) == 0;
    if (!ok) {
        ::unlink(tmpName.c_str());
        ThrowUnwritable(path);
    }
    // Make the rename itself durable; a failure here leaves a complete file either way.
    if (const int dir = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC); dir >= 0) {
        ::fsync(dir);
        ::close(dir);
    }
}

}  // namespace kestova
