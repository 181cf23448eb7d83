// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

// Text copied often and kept briefly: a row's date as the file wrote it.
namespace kestova {

// `to` becomes `from`; where their lengths match (a row's date or symbol, row after row) by a
// plain copy instead of the general assignment.
inline void CopyInto(std::string& to, std::string_view from) {
    if (to.size() == from.size()) {
        if (!from.empty()) {
            std::memmove(to.data(), from.data(), from.size());
        }
    } else {
        to.assign(from);
    }
}

// A short text held by value: up to kInline bytes inside, so that keeping it costs a copy of
// its bytes and no allocation; a longer one (a weekday, a time and its zone written out)
// goes to the heap.
class ShortText {
public:
    ShortText() = default;
    explicit ShortText(std::string_view text) { Assign(text); }
    void Assign(std::string_view text) {
        if (text.size() <= kInline) {
            if (!text.empty()) {
                std::memcpy(inline_, text.data(), text.size());
            }
            size_ = static_cast<uint8_t>(text.size());
        } else {
            longer_.assign(text);
            size_ = kLonger;
        }
    }
    std::string_view View() const {
        return size_ == kLonger ? std::string_view(longer_) : std::string_view(inline_, size_);
    }

private:
    static constexpr size_t kInline = 38;
    static constexpr uint8_t kLonger = 0xFF;
    char inline_[kInline];
    uint8_t size_ = 0;
    std::string longer_;
};

}  // namespace kestova
