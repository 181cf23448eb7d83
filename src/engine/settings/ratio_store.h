// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "base/error.h"
#include "ratios/ratio_list.h"

// Where the ratio list is kept and which list is in effect. data.ini holds it as key num of
// section molv; the window and the command line both go through here.
namespace kestova {

// True for the folder of an installed copy: the folder `cmake --install` puts the programs in,
// any .../usr/bin or .../usr/local/bin (a package's, also unpacked under another root), or the
// bin folder of any prefix the programs were installed into (its share/man holds their manual).
bool IsInstallFolder(const std::filesystem::path& programFolder);

// Where the list is kept. A copy that is not installed (run from the build tree, or copied
// to a folder of its own) keeps data.ini beside the executable: when a data.ini is already
// there, or the user may write to that folder. An installed copy never writes into its
// install folder, whoever runs it: it keeps $XDG_CONFIG_HOME/kestova/data.ini, or
// ~/.config/kestova/data.ini when that variable is unset or not an absolute path; without
// HOME, the home folder the password database gives. `xdgConfigHome` and `home` are the
// variables' values (nullptr when unset).
std::filesystem::path RatioStorePath(const std::filesystem::path& programFolder,
                                     const char* xdgConfigHome, const char* home);

// RatioStorePath for this process: its executable's folder and its environment.
std::filesystem::path RatioStorePath();

// A stored list that holds a NUL byte: a C string would end there and silently lose the rest
// of the list.
class NulInStoredList : public Error {
public:
    NulInStoredList(std::filesystem::path path, long line)
        : Error(path.string() + ", line " + std::to_string(line) +
                ": the list holds a NUL byte; everything after it would be lost"),
          path_(std::move(path)),
          line_(line) {}
    const std::filesystem::path& Path() const { return path_; }
    long Line() const { return line_; }

private:
    std::filesystem::path path_;
    long line_;
};

// The stored text: nothing when the file, the section or the key is missing; otherwise the
// text as stored, which may be empty. Throws NulInStoredList for a text with a NUL byte.
std::optional<std::string> ReadStoredRatioText(const std::filesystem::path& ini);

// The text in effect after reading `stored`: a missing key keeps `current`, an empty value
// stands for the built-in list.
std::string_view RatioTextInEffect(const std::optional<std::string>& stored,
                                   std::string_view current);

// A text and the list it gives, kept together so that the two never disagree.
struct LoadedRatios {
    std::string text;
    RatioList list;
    bool stored = false;  // the store held a list (else `current` stays in effect)
};

// Reads the store and converts the text in effect (see RatioTextInEffect). Throws the first
// item's conversion error, or NulInStoredList; the caller's list then stays.
LoadedRatios LoadRatios(const std::filesystem::path& ini, std::string_view current);

// Stores `text` as the list. A list that would not load is never stored: the first item's
// conversion error is thrown and nothing is written. The file's folder is made when missing.
// Throws Error("Unable to write to <path>") when the file cannot be written.
void StoreRatioText(const std::filesystem::path& ini, std::string_view text);

}  // namespace kestova
