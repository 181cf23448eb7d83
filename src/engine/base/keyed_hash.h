// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

// A hash of names that nobody can make collide on purpose: 128 bits, two SipHash-2-4 keyed
// with secrets drawn once per process, and a set of such hashes. Two names are taken as one
// where their hashes are equal; by chance that happens once in 2^128 pairs, and without the
// key a file cannot be written to make it happen.
namespace kestova {

struct NameHash {
    uint64_t a = 0;
    uint64_t b = 0;
    friend bool operator==(const NameHash&, const NameHash&) = default;
};

NameHash HashOfName(std::string_view name);

// A set of name hashes in one table of 16 bytes a slot: a market of millions of symbols costs
// a third of what a node per name would.
class NameHashSet {
public:
    bool Contains(const NameHash& h) const;
    void Insert(const NameHash& h);
    // Room for `count` hashes in all, made at once.
    void Reserve(size_t count);
    bool Empty() const { return size_ == 0; }
    size_t Size() const { return size_; }

private:
    // The slot of `h`, or of the empty slot where it would go.
    size_t SlotOf(const NameHash& h) const;

    std::vector<NameHash> slots_;  // a power of two; {0, 0} marks an empty slot
    size_t size_ = 0;
};

}  // namespace kestova
