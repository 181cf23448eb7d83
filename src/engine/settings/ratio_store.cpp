// SPDX-License-Identifier: GPL-3.0-or-later
#include "settings/ratio_store.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "settings/settings_file.h"
#include "version.h"

namespace kestova {
namespace {

constexpr std::string_view kSection = "molv";
constexpr std::string_view kKey = "num";

}  // namespace

bool IsInstallFolder(const std::filesystem::path& programFolder) {
    const std::filesystem::path folder = programFolder.lexically_normal();
    auto endsWith = [&](std::string_view tail) {
        const std::string text = folder.string();
        return text.size() >= tail.size() &&
               text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
    };
    // Installed under a prefix chosen at install time (cmake --install --prefix ~/.local): the
    // prefix holds the manual page installed beside the programs, which a build tree does not.
    std::error_code ec;
    const bool prefixed =
        folder.filename() == "bin" &&
        std::filesystem::exists(folder.parent_path() / "share/man/man1/kestova-levels.1.gz", ec);
    return folder == std::filesystem::path(kInstallBinDir).lexically_normal() ||
           endsWith("/usr/bin") || endsWith("/usr/local/bin") || folder == "/bin" || prefixed;
}

std::filesystem::path RatioStorePath(const std::filesystem::path& programFolder,
                                     const char* xdgConfigHome, const char* home) {
    const std::filesystem::path beside = programFolder / "data.ini";
    std::error_code ec;
    if (!IsInstallFolder(programFolder) &&
        (std::filesystem::exists(std::filesystem::symlink_status(beside, ec)) ||
         ::access(programFolder.c_str(), W_OK) == 0)) {
        return beside;
    }
    std::filesystem::path config;
    if (xdgConfigHome && std::filesystem::path(xdgConfigHome).is_absolute()) {
        config = xdgConfigHome;
    } else {
        std::string homeFolder = home ? home : "";
        if (homeFolder.empty()) {
            // As the XDG specification expects: the password database's home folder.
            std::vector<char> buffer(16384);
            passwd entry{};
            passwd* found = nullptr;
            if (::getpwuid_r(::getuid(), &entry, buffer.data(), buffer.size(), &found) == 0 &&
                found && found->pw_dir) {
                homeFolder = found->pw_dir;
            }
        }
        config = std::filesystem::path(homeFolder.empty() ? "/" : homeFolder) / ".config";
    }
    return config / "kestova" / "data.ini";
}

std::filesystem::path RatioStorePath() {
    std::error_code ec;
    const std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    return RatioStorePath(ec ? std::filesystem::current_path(ec) : exe.parent_path(),
                          std::getenv("XDG_CONFIG_HOME"), std::getenv("HOME"));
}

std::optional<std::string> ReadStoredRatioText(const std::filesystem::path& ini) {
    std::optional<std::string> stored = ReadSettingsValue(ini, kSection, kKey);
    if (stored && stored->find('\0') != std::string::npos) {
        throw NulInStoredList(ini, ReadSettingsLine(ini, kSection, kKey).value_or(0));
    }
    return stored;
}

std::string_view RatioTextInEffect(const std::optional<std::string>& stored,
                                   std::string_view current) {
    if (!stored) {
        return current;
    }
    return stored->empty() ? kDefaultRatioText : std::string_view(*stored);
}

LoadedRatios LoadRatios(const std::filesystem::path& ini, std::string_view current) {
    const std::optional<std::string> stored = ReadStoredRatioText(ini);
    std::string text(RatioTextInEffect(stored, current));
    RatioList list = ParseRatioList(text);
    return {std::move(text), std::move(list), stored.has_value()};
}

void StoreRatioText(const std::filesystem::path& ini, std::string_view text) {
    ParseRatioList(RatioTextInEffect(std::string(text), kDefaultRatioText));
    if (ini.has_parent_path()) {
        // The user's own folder: made with the user's permissions, as any program's settings
        // folder. Failing here is reported by the write below.
        std::error_code ec;
        std::filesystem::create_directories(ini.parent_path(), ec);
    }
    WriteSettingsValue(ini, kSection, kKey, text);
}

}  // namespace kestova
