// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <string_view>

// A hash of names that nobody can make collide on purpose: 128 bits, keyed with a secret drawn
// once per process. Two names are taken as one where their hashes are equal; by chance that
// happens once in 2^64 pairs, and a file cannot be written to make it happen.
namespace kestova {

struct NameHash {
    uint64_t a = 0;
    uint64_t b = 0;
    friend bool operator==(const NameHash&, const NameHash&) = default;
};

NameHash HashOfName(std::string_view name);

// For unordered containers of hashes.
struct NameHashOf {
    size_t operator()(const NameHash& h) const { return static_cast<size_t>(h.a); }
};

}  // namespace kestova
