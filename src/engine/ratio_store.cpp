/*
 * Keeps the ratio list's text under one key of an INI file and turns it into labels and values.
 * Loading reads the key, picks the text in effect and parses that; storing parses first and writes
 * after.
 */
#include "ratio_store.h"

#include "profile.h"

namespace kestova {
namespace {

constexpr std::string_view kSection = "molv";
constexpr std::string_view kKey = "num";

}  // namespace

std::optional<std::string> ReadStoredRatioText(const std::filesystem::path& ini) {
    return ReadProfileString(ini, kSection, kKey);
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
    return {std::move(text), std::move(list)};
}

void StoreRatioText(const std::filesystem::path& ini, std::string_view text) {
    // The result is dropped: the call is here to throw on an item that does not convert, before
    // the file is touched.
    ParseRatioList(RatioTextInEffect(std::string(text), kDefaultRatioText));
    WriteProfileString(ini, kSection, kKey, text);
}

}  // namespace kestova
