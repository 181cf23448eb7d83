// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/text_check.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

// Delimited text: the CSV lines of a batch or a price history and the ratio list share one
// splitter, one idea of blanks and one byte-order mark.
namespace kestova {

inline constexpr std::string_view kUtf8Bom = "\xEF\xBB\xBF";

// The text without a leading UTF-8 byte-order mark.
std::string_view WithoutBom(std::string_view text);

// How a line splits into fields. Both kinds take a double-quoted field, "" inside it standing
// for one quote, so a field may hold the separator.
enum class Blanks {
    // CSV: only the separator separates; blanks belong to the fields. "a," has two fields,
    // the second empty; text after a closing quote joins the quoted field.
    AreText,
    // The ratio list: blanks and control characters separate too, and runs of them count as
    // one; a separator that is the very last byte still gives an empty last item; an empty
    // text has no items; text after a closing quote starts the next item.
    Separate,
    // A padded export: as AreText, but a run of separators is one, and runs before the first
    // field and after the last are padding.
    Runs,
};

// Splits lines into views of their fields. A field without quotes is a view of the line
// itself; an unquoted copy is kept only for a quoted field. The views last until the next
// Split or until the line changes.
class FieldSplitter {
public:
    explicit FieldSplitter(char separator = ',', Blanks blanks = Blanks::AreText)
        : separator_(separator), blanks_(blanks) {}

    const std::vector<std::string_view>& Split(std::string_view line);
    // True when the last line split held a byte outside ASCII.
    bool SawNonAscii() const { return nonAscii_; }
    // True when a field of the last line was quoted.
    bool SawQuotes() const { return quoted_; }
    void SetSeparator(char separator) { separator_ = separator; }
    char Separator() const { return separator_; }

private:
    // The common line, without a quote, split in one pass; false for a line with a quote.
    bool SplitUnquoted(std::string_view line);

    char separator_;
    Blanks blanks_;
    std::vector<std::string_view> fields_;
    std::string unquoted_;
    bool nonAscii_ = false;
    bool quoted_ = false;
};

// Sixteen bytes of a line as bit masks (bit k for byte k): the separators, and the quotes and
// bytes outside ASCII, which a plain line has none of.
struct PlainMasks {
    unsigned separators;
    unsigned other;
};
#if defined(__SSE2__)
inline PlainMasks PlainMasksOf(const char* bytes, char separator) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes));
    const int quotes = _mm_movemask_epi8(_mm_cmpeq_epi8(v, _mm_set1_epi8('"')));
    return {static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(v, _mm_set1_epi8(separator)))),
            static_cast<unsigned>(quotes | _mm_movemask_epi8(v))};
}
#else
inline PlainMasks PlainMasksOf(const char* bytes, char separator) {
    PlainMasks masks{0, 0};
    for (unsigned k = 0; k < 16; ++k) {
        const auto b = static_cast<unsigned char>(bytes[k]);
        masks.separators |= static_cast<unsigned>(b == static_cast<unsigned char>(separator)) << k;
        masks.other |= static_cast<unsigned>(b == '"' || b >= 0x80) << k;
    }
    return masks;
}
#endif

// A field as CSV writes it: quoted when it holds a comma, a quote or a line break.
std::string CsvField(std::string_view field);

}  // namespace kestova
