// SPDX-License-Identifier: GPL-3.0-or-later
#include "base/keyed_hash.h"

#include <array>
#include <cstring>
#include <random>
#include <utility>

namespace kestova {
namespace {

uint64_t Rotate(uint64_t x, int b) {
    return (x << b) | (x >> (64 - b));
}

// SipHash-2-4 of `data` under the key (k0, k1).
uint64_t SipHash(std::string_view data, uint64_t k0, uint64_t k1) {
    uint64_t v0 = 0x736f6d6570736575ULL ^ k0;
    uint64_t v1 = 0x646f72616e646f6dULL ^ k1;
    uint64_t v2 = 0x6c7967656e657261ULL ^ k0;
    uint64_t v3 = 0x7465646279746573ULL ^ k1;
    auto round = [&] {
        v0 += v1;
        v1 = Rotate(v1, 13) ^ v0;
        v0 = Rotate(v0, 32);
        v2 += v3;
        v3 = Rotate(v3, 16) ^ v2;
        v0 += v3;
        v3 = Rotate(v3, 21) ^ v0;
        v2 += v1;
        v1 = Rotate(v1, 17) ^ v2;
        v2 = Rotate(v2, 32);
    };
    const size_t n = data.size();
    size_t i = 0;
    for (; i + 8 <= n; i += 8) {
        uint64_t m = 0;
        std::memcpy(&m, data.data() + i, 8);
        v3 ^= m;
        round();
        round();
        v0 ^= m;
    }
    uint64_t last = static_cast<uint64_t>(n) << 56;
    for (size_t k = 0; i + k < n; ++k) {
        last |= static_cast<uint64_t>(static_cast<unsigned char>(data[i + k])) << (8 * k);
    }
    v3 ^= last;
    round();
    round();
    v0 ^= last;
    v2 ^= 0xff;
    for (int r = 0; r < 4; ++r) {
        round();
    }
    return v0 ^ v1 ^ v2 ^ v3;
}

const std::array<uint64_t, 4>& Key() {
    static const std::array<uint64_t, 4> key = [] {
        std::random_device random;
        std::array<uint64_t, 4> k{};
        for (uint64_t& part : k) {
            part = (static_cast<uint64_t>(random()) << 32) ^ random();
        }
        return k;
    }();
    return key;
}

}  // namespace

NameHash HashOfName(std::string_view name) {
    const std::array<uint64_t, 4>& key = Key();
    NameHash h{SipHash(name, key[0], key[1]), SipHash(name, key[2], key[3])};
    if (h.a == 0 && h.b == 0) {
        h.b = 1;  // {0, 0} marks an empty slot of a NameHashSet
    }
    return h;
}

size_t NameHashSet::SlotOf(const NameHash& h) const {
    const size_t mask = slots_.size() - 1;
    // The hash is uniform already: its low bits are the slot, probed one by one.
    for (size_t i = static_cast<size_t>(h.a) & mask;; i = (i + 1) & mask) {
        const NameHash& slot = slots_[i];
        if (slot == h || (slot.a == 0 && slot.b == 0)) {
            return i;
        }
    }
}

bool NameHashSet::Contains(const NameHash& h) const {
    return size_ > 0 && slots_[SlotOf(h)] == h;
}

void NameHashSet::Reserve(size_t count) {
    size_t slots = slots_.empty() ? 64 : slots_.size();
    while (count * 4 > slots * 3) {  // at most three quarters full
        slots *= 2;
    }
    if (slots == slots_.size()) {
        return;
    }
    std::vector<NameHash> old = std::exchange(slots_, std::vector<NameHash>(slots));
    for (const NameHash& kept : old) {
        if (kept.a != 0 || kept.b != 0) {
            slots_[SlotOf(kept)] = kept;
        }
    }
}

void NameHashSet::Insert(const NameHash& h) {
    if ((size_ + 1) * 4 > slots_.size() * 3) {
        Reserve(slots_.empty() ? 1 : slots_.size());  // twice the slots
    }
    NameHash& slot = slots_[SlotOf(h)];
    if (!(slot == h)) {
        slot = h;
        ++size_;
    }
}

}  // namespace kestova
