// SPDX-License-Identifier: GPL-3.0-or-later
// The floor for `kestova-levels --history FILE --lookback N --format csv`: the least a C++ loop
// can do for the same job on one thread, with none of the program's checks. It reads 64 KiB
// blocks (which stay in the processor's cache: a tenth faster than 1 MiB), finds the line ends
// with memchr, reads three prices with std::from_chars, keeps the last N bars of a symbol, and
// writes the same columns for the built-in ratio list. Given THREADS, it cuts the file into that
// many parts at symbol boundaries, reads each on a thread of its own into memory and writes the
// parts in order: the floor of a split run, whose scaling is the machine's.
// With HAND, the prices are read by a hand-rolled reader of plain decimals ([-]digits[.digits])
// instead: the limit of a reader that knows its prices' form, as the program's short way does.
// Usage: history_floor FILE N [THREADS] [hand] > OUT. It expects
// symbol,date,open,high,low,close,volume.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <charconv>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace {

// Read by hand: plain decimals alone, as a vendor's file writes them.
bool handRolled = false;

double PlainDecimal(std::string_view text) {
    bool negative = !text.empty() && text.front() == '-';
    size_t i = negative ? 1 : 0;
    uint64_t digits = 0;
    int scale = 0;
    bool point = false;
    for (; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '.') {
            point = true;
            continue;
        }
        digits = digits * 10 + static_cast<uint64_t>(c - '0');
        scale += point ? 1 : 0;
    }
    static constexpr double kPowers[] = {1,   1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7, 1e8,
                                         1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15, 1e16};
    const double value = static_cast<double>(digits) / kPowers[scale < 17 ? scale : 16];
    return negative ? -value : value;
}

void ReadPrice(std::string_view text, double& value) {
    if (handRolled) {
        value = PlainDecimal(text);
    } else {
        std::from_chars(text.data(), text.data() + text.size(), value);
    }
}

// Reads a price file in one pass and writes sixteen level rows for each run of lines with the same
// symbol, from its last N bars. The main loop cuts blocks into lines and hands each to the line
// lambda, which stores a bar in the ring and calls Finish when the symbol changes; main calls it
// once more for the last symbol. A symbol's lines must be adjacent, because only one ring is kept.
// Output gathers in a shared buffer that Finish and main write out.
constexpr double kRatios[] = {0.191, 0.236, 1.0 / 3, 0.382, 0.5, 0.618, 2.0 / 3, 0.809,
                              1,     1.191, 1.236,   1.382, 1.5, 1.618, 1.809,   2};
// Matched to kRatios by index, so both need the same order and length, as do the loops to 16. The
// labels are separate because 1.0 / 3 would print as 0.3333333333333333, not 1/3.
constexpr const char* kLabels[] = {"0.191", "0.236", "1/3",   "0.382", "0.5",   "0.618",
                                   "2/3",   "0.809", "1",     "1.191", "1.236", "1.382",
                                   "1.5",   "1.618", "1.809", "2"};

thread_local bool writeAsYouGo = true;  // else a part's text is kept for its turn

struct Bar {
    double high, low, close;
    char date[24];
};

thread_local std::string out;

void Number(double v) {
    char buf[32];
    // Without a format, to_chars gives the shortest text that reads back as the same double, at
    // most 24 characters. It adds no terminator, so the returned pointer marks the end.
    out.append(buf, std::to_chars(buf, buf + sizeof buf, v).ptr);
}

void Finish(const std::string& symbol, const std::vector<Bar>& ring, size_t count, size_t next) {
    const size_t n = ring.size();
    const size_t first = count > n ? next : 0;
    const size_t size = count > n ? n : count;
    size_t lo = first;
    size_t hi = first;
    size_t loAt = 0;
    size_t hiAt = 0;
    for (size_t k = 0; k < size; ++k) {
        const size_t i = (first + k) % n;
        if (ring[i].low <= ring[lo].low) {
            lo = i;
            loAt = k;
        }
        if (ring[i].high >= ring[hi].high) {
            hi = i;
            hiAt = k;
        }
    }
    const bool up = loAt <= hiAt;
    const double low = ring[lo].low;
    const double high = ring[hi].high;
    const double price = ring[(first + size - 1) % n].close;
    double fitting[16];
    for (int r = 0; r < 16; ++r) {
        fitting[r] = up ? high - (high - low) * kRatios[r] : low + (high - low) * kRatios[r];
    }
    int support = -1;
    int resistance = -1;
    for (int r = 0; r < 16; ++r) {
        if (fitting[r] <= price && (support < 0 || fitting[r] > fitting[support])) {
            support = r;
        }
        if (fitting[r] > price && (resistance < 0 || fitting[r] < fitting[resistance])) {
            resistance = r;
        }
    }
    for (int r = 0; r < 16; ++r) {
        out += symbol;
        out += up ? ",up," : ",down,";
        out += ring[lo].date;
        out += ',';
        Number(low);
        out += ',';
        out += ring[hi].date;
        out += ',';
        Number(high);
        out += ',';
        Number(price);
        out += ',';
        Number(up ? low : high);  // where the move breaks
        out += ',';
        Number(up ? high : low);  // where it extends
        out += ',';
        out += kLabels[r];
        out += ',';
        Number(high - (high - low) * kRatios[r]);
        out += ',';
        Number(low + (high - low) * kRatios[r]);
        out += ',';
        Number(fitting[r] - price);
        out += ',';
        Number((fitting[r] - price) / price * 100);
        out += r == support ? ",support\n" : r == resistance ? ",resistance\n" : ",\n";
    }
    if (out.size() > (1 << 20) && writeAsYouGo) {
        std::fwrite(out.data(), 1, out.size(), stdout);
        out.clear();
    }
}

// Reads bytes [begin, end) of the file, which start at a line start; `header`: the first
// line is the header.
void ReadPart(int fd, off_t begin, off_t end, size_t lookback, bool header) {
    std::vector<Bar> ring(lookback);
    std::vector<char> block(64 << 10);
    std::string carry;
    std::string symbol;
    size_t count = 0;
    size_t next = 0;
    auto line = [&](std::string_view text) {
        if (header) {
            header = false;
            return;
        }
        std::string_view field[7];
        for (int f = 0; f < 6; ++f) {
            const size_t comma = text.find(',');
            field[f] = text.substr(0, comma);
            text.remove_prefix(comma + 1);
        }
        if (field[0] != symbol) {
            if (count > 0) {
                Finish(symbol, ring, count, next);
            }
            symbol.assign(field[0]);
            count = 0;
            next = 0;
        }
        Bar& bar = ring[next];
        ReadPrice(field[3], bar.high);
        ReadPrice(field[4], bar.low);
        ReadPrice(field[5], bar.close);
        const size_t length = std::min(field[1].size(), sizeof bar.date - 1);
        std::memcpy(bar.date, field[1].data(), length);
        bar.date[length] = '\0';
        next = next + 1 == ring.size() ? 0 : next + 1;
        ++count;
    };
    for (off_t at = begin; at < end;) {
        const ssize_t got = ::pread(
            fd, block.data(),
            static_cast<size_t>(std::min<off_t>(static_cast<off_t>(block.size()), end - at)), at);
        if (got <= 0) {
            break;
        }
        at += got;
        size_t pos = 0;
        const auto size = static_cast<size_t>(got);
        while (pos < size) {
            const auto* nl =
                static_cast<const char*>(std::memchr(block.data() + pos, '\n', size - pos));
            if (!nl) {
                carry.append(block.data() + pos, size - pos);
                break;
            }
            const size_t lineEnd = static_cast<size_t>(nl - block.data());
            if (!carry.empty()) {
                carry.append(block.data() + pos, lineEnd - pos);
                line(carry);
                carry.clear();
            } else {
                line(std::string_view(block.data() + pos, lineEnd - pos));
            }
            pos = lineEnd + 1;
        }
    }
    if (count > 0) {
        Finish(symbol, ring, count, next);
    }
}

// The start of the first line at or after `from` whose symbol is not the line's before it.
off_t SymbolStart(int fd, off_t from, off_t size) {
    std::string text(1 << 16, '\0');
    const ssize_t got = ::pread(fd, text.data(), text.size(), from);
    text.resize(got > 0 ? static_cast<size_t>(got) : 0);
    size_t line = text.find('\n');
    std::string_view previous;
    while (line != std::string::npos && line + 1 < text.size()) {
        const size_t end = text.find('\n', line + 1);
        if (end == std::string::npos) {
            break;
        }
        const std::string_view current(text.data() + line + 1, end - line - 1);
        const std::string_view symbol = current.substr(0, current.find(','));
        if (!previous.empty() && symbol != previous) {
            return from + static_cast<off_t>(line + 1);
        }
        previous = symbol;
        line = end;
    }
    return size;  // one symbol longer than the search: no part starts here
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 5 && std::string_view(argv[4]) == "hand") {
        handRolled = true;
        --argc;
    }
    if (argc != 3 && argc != 4) {
        std::fprintf(stderr, "usage: history_floor FILE N [THREADS] [hand]\n");
        return 2;
    }
    const int fd = ::open(argv[1], O_RDONLY);
    struct stat st {};
    if (fd < 0 || ::fstat(fd, &st) != 0) {
        return 2;
    }
    const size_t lookback = std::strtoul(argv[2], nullptr, 10);
    const int threads = argc == 4 ? std::max(1, std::atoi(argv[3])) : 1;
    const std::string header =
        "symbol,direction,low_date,low,high_date,high,price,breaks_at,extends_at,ratio,pullback,"
        "rebound,distance,distance_pct,role\n";
    if (threads == 1) {
        out = header;
        ReadPart(fd, 0, st.st_size, lookback, true);
        std::fwrite(out.data(), 1, out.size(), stdout);
        return 0;
    }
    std::vector<off_t> starts{0};
    for (int t = 1; t < threads; ++t) {
        starts.push_back(
            std::max(starts.back(), SymbolStart(fd, st.st_size / threads * t, st.st_size)));
    }
    starts.push_back(st.st_size);
    std::vector<std::string> texts(static_cast<size_t>(threads));
    std::vector<std::thread> running;
    for (int t = 0; t < threads; ++t) {
        running.emplace_back([&, t] {
            writeAsYouGo = false;
            ReadPart(fd, starts[t], starts[t + 1], lookback, t == 0);
            texts[t] = std::move(out);
        });
    }
    for (std::thread& thread : running) {
        thread.join();
    }
    std::fwrite(header.data(), 1, header.size(), stdout);
    for (const std::string& text : texts) {
        std::fwrite(text.data(), 1, text.size(), stdout);
    }
    return 0;
}
