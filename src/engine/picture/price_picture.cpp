// SPDX-License-Identifier: GPL-3.0-or-later
#include "picture/price_picture.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <limits>

#include "numbers/axis_step.h"
#include "numbers/number_format.h"
#include "ratios/price_position.h"
#include "reading/date_reading.h"

namespace kestova {

const ChartColors& LightChartColors() {
    // A grey surround, so that the white and yellow levels show.
    static const ChartColors colors{.background = {232, 232, 236},
                                    .plot = {246, 246, 248},
                                    .frame = {160, 160, 160},
                                    .ink = {0, 0, 0},
                                    .tick = {215, 215, 215},
                                    .mark = {110, 110, 110},
                                    .rising = {220, 0, 0},
                                    .falling = {0, 150, 0},
                                    .closes = {0, 0, 128},
                                    .legs = {30, 60, 140},
                                    .zones = {70, 120, 200},
                                    .onInk = {255, 255, 255}};
    return colors;
}

const ChartColors& DarkChartColors() {
    // As trading software's dark charts: a near-black plot, light ink, brighter candles.
    static const ChartColors colors{.background = {38, 40, 44},
                                    .plot = {22, 24, 27},
                                    .frame = {95, 98, 104},
                                    .ink = {228, 230, 235},
                                    .tick = {52, 55, 60},
                                    .mark = {150, 150, 155},
                                    .rising = {255, 82, 82},
                                    .falling = {38, 200, 110},
                                    .closes = {120, 170, 255},
                                    .legs = {130, 175, 255},
                                    .zones = {90, 140, 230},
                                    .onInk = {0, 0, 0}};
    return colors;
}

namespace {

constexpr double kCaptionHeight = 24;
constexpr double kDateHeight = 26;
constexpr double kTextSize = 11;

// A coordinate in SVG: at most two decimals, no trailing zeros.
std::string Coordinate(double v) {
    char text[32];
    std::snprintf(text, sizeof text, "%.2f", v);
    std::string s = text;
    while (!s.empty() && s.back() == '0') {
        s.pop_back();
    }
    if (!s.empty() && s.back() == '.') {
        s.pop_back();
    }
    return s == "-0" ? "0" : s;
}

std::string Color(const Rgb& c) {
    return "rgb(" + std::to_string(c.r) + "," + std::to_string(c.g) + "," + std::to_string(c.b) +
           ")";
}

}  // namespace

std::string XmlEscaped(const std::string& text) {
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        // U+FFFE and U+FFFF (EF BF BE, EF BF BF) are no characters in XML 1.0 either.
        if (static_cast<unsigned char>(c) == 0xEF && text.compare(i + 1, 1, "\xBF") == 0 &&
            i + 2 < text.size() && (static_cast<unsigned char>(text[i + 2]) & 0xFE) == 0xBE) {
            i += 2;
            continue;
        }
        switch (c) {
            case '&':
                out += "&amp;";
                break;
            case '<':
                out += "&lt;";
                break;
            case '>':
                out += "&gt;";
                break;
            case '"':
                out += "&quot;";
                break;
            case '\'':
                out += "&apos;";
                break;
            default:
                // Control characters have no place in XML 1.0 text.
                if (static_cast<unsigned char>(c) >= 0x20 || c == '\t') {
                    out += c;
                }
        }
    }
    return out;
}

double EstimatedTextWidth(const std::string& text, double size) {
    // The advances of the widest common sans-serif face (a box sized by them covers its text
    // in the narrower ones too), in parts of the size; a CJK character is as wide as the size.
    double width = 0;
    for (const char c : text) {
        const auto u = static_cast<unsigned char>(c);
        double advance = 0.64;  // digits, and most else
        if (u >= 0x80) {
            advance = u >= 0xC0 ? 1.0 : 0;  // continuation bytes: none
        } else if (c == ' ' || c == '.' || c == ',' || c == ':' || c == ';' || c == '!' ||
                   c == '|' || c == 'i' || c == 'l' || c == 'j' || c == '\'') {
            advance = 0.32;
        } else if (c == '(' || c == ')' || c == '-' || c == 'f' || c == 't' || c == 'r') {
            advance = 0.4;
        } else if (c == '%' || c == 'm' || c == 'w' || c == 'M' || c == 'W') {
            advance = 0.96;
        } else if (c >= 'A' && c <= 'Z') {
            advance = 0.7;
        }
        width += advance * size;
    }
    return width;
}

TextBox BoxOf(const PictureText& text, double width) {
    const double left = text.anchor == PictureText::Anchor::Start    ? text.x
                        : text.anchor == PictureText::Anchor::Middle ? text.x - width / 2
                                                                     : text.x - width;
    return {left - 2, text.y - text.size, width + 4, text.size * 1.3};
}

namespace {

PictureText Text(double x, double y, std::string text, Rgb color, double size,
                 PictureText::Anchor anchor, std::optional<Rgb> box = std::nullopt) {
    PictureText t;
    t.x = x;
    t.y = y;
    t.text = std::move(text);
    t.color = color;
    t.size = size;
    t.anchor = anchor;
    t.box = box;
    return t;
}

// `text`, or its start with "…" where it is wider than `room`: the whole kept in `full`.
PictureText Fitted(PictureText t, double room, const TextWidth& textWidth) {
    if (room <= 0 || textWidth(t.text, t.size) <= room) {
        return t;
    }
    t.full = t.text;
    const std::string ellipsis = "…";
    // Whole UTF-8 characters are dropped from the end until it fits.
    std::string cut = t.text;
    while (!cut.empty() && textWidth(cut + ellipsis, t.size) > room) {
        do {
            cut.pop_back();
        } while (!cut.empty() && (static_cast<unsigned char>(cut.back()) & 0xC0) == 0x80);
        if (!cut.empty() && static_cast<unsigned char>(cut.back()) >= 0xC0) {
            cut.pop_back();  // the lead byte of the character cut
        }
    }
    t.text = cut + ellipsis;
    return t;
}

}  // namespace

double LowPriceOf(const PriceChart& chart) {
    if (std::isfinite(chart.lowPrice) || chart.lowBar < 0 ||
        static_cast<size_t>(chart.lowBar) >= chart.bars.size()) {
        return chart.lowPrice;
    }
    return chart.bars[static_cast<size_t>(chart.lowBar)].low;
}

double HighPriceOf(const PriceChart& chart) {
    if (std::isfinite(chart.highPrice) || chart.highBar < 0 ||
        static_cast<size_t>(chart.highBar) >= chart.bars.size()) {
        return chart.highPrice;
    }
    return chart.bars[static_cast<size_t>(chart.highBar)].high;
}

double LastCloseOf(const PriceChart& chart) {
    if (std::isfinite(chart.lastClose) || chart.bars.empty()) {
        return chart.lastClose;
    }
    return chart.bars.back().close;
}

std::string ShownDate(const PriceBarShown& bar) {
    return ReadableDate(bar.date, bar.moment);
}

namespace {

using Anchor = PictureText::Anchor;

// The levels drawn: a level its mode gives no price for (a rise or a fall by a ratio of 1 or
// more) has no line and no name (NaN).
std::vector<double> DrawnLevels(const PriceChart& chart) {
    std::vector<double> levels = chart.levels;
    for (size_t i = 0; i < levels.size() && i < chart.drawn.size(); ++i) {
        if (!chart.drawn[i]) {
            levels[i] = std::numeric_limits<double>::quiet_NaN();
        }
    }
    return levels;
}

// The prices the plot spans, from its bottom to its top.
struct PriceRange {
    double low = 0;
    double high = 0;
    double magnitude = 0;  // the largest price's size, for the axis's steps
    bool log = false;
};

// Every bar (and every level, where asked), with a margin of a twentieth of the span; a flat
// (or all but flat) series is shown over a thousandth of its price. A log axis holds prices
// above 0 alone, its margin a twentieth of the span's ratio.
PriceRange RangeOf(const PriceChart& chart, const std::vector<double>& levels) {
    double low = chart.bars.front().low;
    double high = chart.bars.front().high;
    for (const PriceBarShown& bar : chart.bars) {
        low = std::min(low, bar.low);
        high = std::max(high, bar.high);
    }
    if (chart.fitLevels) {
        for (const double level : levels) {
            if (std::isfinite(level) && (!chart.logScale || level > 0)) {
                low = std::min(low, level);
                high = std::max(high, level);
            }
        }
    }
    const double magnitude = std::max(std::fabs(low), std::fabs(high));
    const double least = std::max(magnitude * 1e-3, 1e-6);
    if (!(high - low >= least)) {
        const double middle = low / 2 + high / 2;
        low = middle - least / 2;
        high = middle + least / 2;
    }
    const bool log = chart.logScale && low > 0;
    if (log) {
        const double pad = std::pow(high / low, 0.05);
        low /= pad;
        high *= pad;
    } else {
        const double pad = (high - low) * 0.05;
        low -= pad;
        high += pad;
    }
    return {low, high, magnitude, log};
}

// The lines of the band above the plot: the last close and the levels around it, each on the
// first line while it fits the picture, else on a line of its own below.
std::vector<std::string> CloseBand(const PriceChart& chart, const std::vector<double>& levels,
                                   double width, const TextWidth& textWidth) {
    const auto price = [&](double v) { return FormatLevel(v, chart.decimals); };
    const double close = LastCloseOf(chart);
    std::vector<std::string> band{chart.words.close + " " + price(close)};
    std::vector<double> placed;
    std::vector<size_t> placedIndex;
    for (size_t i = 0; i < levels.size(); ++i) {
        if (std::isfinite(levels[i])) {
            placed.push_back(levels[i]);
            placedIndex.push_back(i);
        }
    }
    if (!CanPlacePrice(close) || placed.empty()) {
        return band;
    }
    const PricePosition position = AroundPrice(close, placed);
    auto name = [&](const std::string& role, const std::optional<size_t>& i) {
        if (!i) {
            return;
        }
        const double d = position.distance[*i];
        const size_t level = placedIndex[*i];
        const std::string part = role + " " + chart.labels[level] + " " + price(levels[level]) +
                                 " (" + (d > 0 ? "+" : "") + price(d) + ", " + (d > 0 ? "+" : "") +
                                 FormatLevel(position.percent[*i]) + "%)";
        if (textWidth(band.back() + "  " + part, kTextSize) <= width - 24) {
            band.back() += "  " + part;
        } else {
            band.push_back(part);
        }
    };
    name(chart.words.support, position.support);
    name(chart.words.resistance, position.resistance);
    return band;
}

// The price axis's ticks at round steps, about one per 60 pixels of height: a round step is up
// to 2.5 times the one asked for, so a tick is asked for every 45 pixels.
struct AxisTicks {
    std::vector<double> prices;
    int decimals = 0;  // what tells the ticks apart: a step of 0.0005 needs 4
    std::string Text(double v) const { return FormatLevelUpTo(v, std::max(decimals, 0)); }
};

AxisTicks TicksOf(const PriceRange& range, double top, double bottom) {
    const double tickCount = std::max(2.0, std::floor((bottom - top) / 45));
    const auto step =
        static_cast<double>(AxisStep((range.high - range.low) / tickCount, range.magnitude));
    AxisTicks ticks;
    if (step > 0) {
        for (double k = std::ceil(range.low / step);
             k * step <= range.high && ticks.prices.size() < 100; k += 1) {
            ticks.prices.push_back(k * step);
        }
        // A round step's decimals: 1, 2 or 5 times a power of ten.
        ticks.decimals = std::max(0, static_cast<int>(std::ceil(-std::log10(step) - 1e-9)));
    }
    return ticks;
}

// The levels' labels, in a column of their own right of the last bar: a level beyond the axis
// is a tag at its edge, an arrow saying which way it lies.
struct LevelLabels {
    std::vector<std::string> texts;  // empty where a level is not drawn
    std::vector<int> beyond;         // -1 below the axis, +1 above it
    double column = 0;               // the column's width
};

LevelLabels LabelsOf(const PriceChart& chart, const std::vector<double>& levels,
                     const PriceRange& range, double width, const TextWidth& textWidth) {
    LevelLabels labels{std::vector<std::string>(levels.size()), std::vector<int>(levels.size()), 0};
    size_t above = 0;
    size_t below = 0;
    for (size_t i = 0; i < levels.size(); ++i) {
        if (!std::isfinite(levels[i])) {
            continue;
        }
        labels.beyond[i] = levels[i] > range.high ? 1 : levels[i] < range.low ? -1 : 0;
        above += labels.beyond[i] > 0;
        below += labels.beyond[i] < 0;
        labels.texts[i] = std::string(labels.beyond[i] > 0   ? "▲ "
                                      : labels.beyond[i] < 0 ? "▼ "
                                                             : "") +
                          (i < chart.labels.size() ? chart.labels[i] : std::string()) + "  " +
                          FormatLevel(levels[i], chart.decimals);
    }
    for (size_t i = 0; i < levels.size(); ++i) {
        // A tag says how many more lie beyond it.
        const size_t more = labels.beyond[i] > 0 ? above : labels.beyond[i] < 0 ? below : 0;
        const std::string counted =
            labels.texts[i] + (more > 1 ? "  +" + std::to_string(more - 1) : "");
        labels.column = std::max(labels.column, textWidth(counted, kTextSize) + 14);
    }
    labels.column = std::min(labels.column, width * 0.3);
    return labels;
}

// A bar's date as the axis writes it: a file of days its date, one of shorter bars the time of
// day, after the day (01-02 09:31) where `withDay`.
std::string AxisDate(const PriceBarShown& bar, bool intraday, bool withDay) {
    if (!intraday) {
        return ShownDate(bar);
    }
    const std::string moment = MomentText(bar.moment, true);  // 2024-01-02 09:31
    return withDay ? moment.substr(5, 11) : moment.substr(11, 5);
}

int64_t DayOf(int64_t moment) {
    constexpr int64_t kDay = 86'400'000;
    return moment >= 0 ? moment / kDay : (moment - kDay + 1) / kDay;
}

// Dates along the bottom, as many as fit side by side with a gap, centred on their bars; one
// that would pass the picture's edge or crowd the one before is left out. Bars shorter than a
// day are written by their time, with the day where it changes from the date written before.
void DrawDates(Picture& p, const PriceChart& chart, double bottom, const TextWidth& textWidth) {
    const PriceScale& scale = p.scale;
    const size_t n = chart.bars.size();
    const bool intraday =
        std::any_of(chart.bars.begin(), chart.bars.end(),
                    [](const PriceBarShown& bar) { return bar.moment % 86'400'000 != 0; });
    double dateWidth = 0;
    for (const PriceBarShown& bar : chart.bars) {
        dateWidth = std::max(dateWidth, textWidth(AxisDate(bar, intraday, true), kTextSize));
    }
    const size_t ticks = std::clamp<size_t>(
        static_cast<size_t>(std::max(0.0, (scale.right - scale.left) / (dateWidth + 24))), 1, n);
    double lastEnd = -1e300;
    std::optional<int64_t> lastDay;
    for (size_t k = 0; k < ticks; ++k) {
        const size_t i = ticks == 1 ? n - 1 : k * (n - 1) / (ticks - 1);
        const PriceBarShown& bar = chart.bars[i];
        const std::string text = AxisDate(bar, intraday, lastDay != DayOf(bar.moment));
        const double x = scale.X(i);
        const double half = textWidth(text, kTextSize) / 2;
        if (x - half < 2 || x + half > p.width - 2 || x - half < lastEnd + 12) {
            continue;
        }
        lastEnd = x + half;
        lastDay = DayOf(bar.moment);
        p.lines.push_back({x, bottom, x, bottom + 4, p.colors.ink, 1, false});
        p.texts.push_back(Text(x, bottom + 16, text, p.colors.ink, kTextSize, Anchor::Middle));
    }
}

// The bars: candles where the file has opens, else a line through the closes. A few bars keep
// a candle's width: wide bodies hide nothing but look like another kind of chart.
void DrawBars(Picture& p, const PriceChart& chart) {
    const PriceScale& scale = p.scale;
    const bool candles = !std::isnan(chart.bars.front().open);
    const double body = std::min(scale.slot * 0.7, 15.0);
    for (size_t i = 0; i < chart.bars.size(); ++i) {
        const PriceBarShown& bar = chart.bars[i];
        const double x = scale.X(i);
        if (!candles) {
            if (i > 0) {
                p.lines.push_back({scale.X(i - 1), scale.Y(chart.bars[i - 1].close), x,
                                   scale.Y(bar.close), p.colors.closes, 1.5, false});
            }
            continue;
        }
        const bool rising = bar.close >= bar.open;
        const Rgb color = rising ? p.colors.rising : p.colors.falling;
        const double bodyTop = scale.Y(std::max(bar.open, bar.close));
        const double bodyHeight = std::max(1.0, std::fabs(scale.Y(bar.open) - scale.Y(bar.close)));
        if (rising) {
            // Hollow: the wick stops at the body.
            p.lines.push_back({x, scale.Y(bar.high), x, bodyTop, color, 1, false});
            p.lines.push_back({x, bodyTop + bodyHeight, x, scale.Y(bar.low), color, 1, false});
        } else {
            p.lines.push_back({x, scale.Y(bar.high), x, scale.Y(bar.low), color, 1, false});
        }
        p.rects.push_back({x - body / 2, bodyTop, body, bodyHeight, color,
                           rising ? std::nullopt : std::optional<Rgb>(color)});
    }
}

// Whether any bar has a volume to draw.
bool HasVolumes(const PriceChart& chart) {
    return std::any_of(chart.bars.begin(), chart.bars.end(), [](const PriceBarShown& bar) {
        return std::isfinite(bar.volume) && bar.volume > 0;
    });
}

// The volumes in a pane of their own under the bars, as trading software draws them: a bar
// each, as high as its share of the largest, hollow red where the price rose and solid green
// where it fell; the last bar's volume named at the pane's top.
void DrawVolumes(Picture& p, const PriceChart& chart, double top, double bottom) {
    const PriceScale& scale = p.scale;
    p.rects.push_back(
        {scale.left, top, scale.right - scale.left, bottom - top, p.colors.frame, p.colors.plot});
    double most = 0;
    for (const PriceBarShown& bar : chart.bars) {
        if (std::isfinite(bar.volume)) {
            most = std::max(most, bar.volume);
        }
    }
    const double body = std::min(scale.slot * 0.7, 15.0);
    for (size_t i = 0; i < chart.bars.size(); ++i) {
        const PriceBarShown& bar = chart.bars[i];
        if (!std::isfinite(bar.volume) || bar.volume <= 0) {
            continue;
        }
        const double before = i > 0 ? chart.bars[i - 1].close : bar.close;
        const bool rising = std::isnan(bar.open) ? bar.close >= before : bar.close >= bar.open;
        const Rgb color = rising ? p.colors.rising : p.colors.falling;
        const double height = std::max(1.0, (bottom - top - 2) * bar.volume / most);
        p.rects.push_back({scale.X(i) - body / 2, bottom - height, std::max(1.0, body), height,
                           color, rising ? std::nullopt : std::optional<Rgb>(color)});
    }
    const PriceBarShown& last = chart.bars.back();
    if (std::isfinite(last.volume)) {
        p.texts.push_back(Text(scale.left + 4, top + kTextSize,
                               chart.words.volume + " " + FormatLevel(last.volume, 0), p.colors.ink,
                               kTextSize - 1, Anchor::Start));
    }
}

// The levels across the bars, each labelled in the column right of the bars as the level
// chart prints it, on a box that stands out from its colour (dark behind light colours).
// Labels too near each other are moved apart, a short leader joining each to its line. The
// levels beyond the axis are set apart from them: one tag at each edge, the nearest level that
// way with how many more lie beyond it, all of them named in its whole text.
void DrawLevels(Picture& p, const std::vector<double>& levels, const LevelLabels& labels,
                const TextWidth& textWidth) {
    const PriceScale& scale = p.scale;
    std::vector<size_t> order;  // the levels in view, top to bottom
    std::vector<size_t> above;  // beyond the top, nearest first
    std::vector<size_t> below;  // beyond the bottom, nearest first
    for (size_t i = 0; i < levels.size(); ++i) {
        if (std::isfinite(levels[i])) {
            (labels.beyond[i] > 0 ? above : labels.beyond[i] < 0 ? below : order).push_back(i);
        }
    }
    const auto higher = [&](size_t a, size_t b) { return levels[a] > levels[b]; };
    std::sort(order.begin(), order.end(), higher);
    std::sort(above.begin(), above.end(), [&](size_t a, size_t b) { return higher(b, a); });
    std::sort(below.begin(), below.end(), higher);
    // A label box and a pixel each; where the plot is too short for them all, a smaller size,
    // down to the least that still reads.
    constexpr double kLeastSize = 8;
    const size_t rows = order.size() + (above.empty() ? 0 : 1) + (below.empty() ? 0 : 1);
    const double room = (scale.bottom - scale.top) / static_cast<double>(std::max<size_t>(1, rows));
    const double size = std::clamp((room - 1) / 1.3, kLeastSize, kTextSize);
    const double kLabelStep = size * 1.3 + 1;
    // The tags take the edges; the labels in view stand at their lines between them.
    const double first = scale.top + (above.empty() ? 0 : kLabelStep);
    const double last = scale.bottom - (below.empty() ? 0 : kLabelStep);
    std::vector<double> labelY(order.size());  // the labels' middles, top to bottom
    for (size_t k = 0; k < order.size(); ++k) {
        const double at = scale.Y(levels[order[k]]);
        labelY[k] = std::max(at, k > 0 ? labelY[k - 1] + kLabelStep : first);
    }
    // Past the bottom: the lowest ones move up, as far as the top allows.
    for (size_t k = order.size(); k-- > 0;) {
        const double limit = k + 1 < order.size() ? labelY[k + 1] - kLabelStep : last;
        labelY[k] = std::max(first, std::min(labelY[k], limit));
    }
    // A box that stands out from the colour, and the text shaded until it reads on it.
    const auto label = [&](size_t i, double middle, const std::string& text) {
        const Rgb color = LevelColor(static_cast<int>(i));
        const bool light = color.r * 299 + color.g * 587 + color.b * 114 > 150000;
        // A light colour on a dark box where the plot is light; on a dark plot every label
        // stands on the plot's own ground.
        const Rgb box = light && IsLight(p.colors.plot) ? Rgb{70, 70, 70} : p.colors.plot;
        return Fitted(Text(scale.right + 8, middle + size * 0.36, text,
                           Readable(color, box, kLeastTextContrast), size, Anchor::Start, box),
                      labels.column - 10, textWidth);
    };
    for (size_t k = 0; k < order.size(); ++k) {
        const size_t i = order[k];
        const double y = scale.Y(levels[i]);
        const Rgb line =
            Readable(LevelColor(static_cast<int>(i)), p.colors.plot, kLeastLineContrast);
        p.lines.push_back({scale.left, y, scale.right, y, line, 1.5, false});
        p.lines.push_back({scale.right, y, scale.right + 6, labelY[k], line, 1, false});
        p.texts.push_back(label(i, labelY[k], labels.texts[i]));
    }
    const auto tag = [&](const std::vector<size_t>& beyond, double middle) {
        if (beyond.empty()) {
            return;
        }
        std::string text = labels.texts[beyond.front()];
        std::string all;
        for (const size_t i : beyond) {
            all += (all.empty() ? "" : "\n") + labels.texts[i];
        }
        if (beyond.size() > 1) {
            text += "  +" + std::to_string(beyond.size() - 1);
        }
        PictureText t = label(beyond.front(), middle, text);
        if (beyond.size() > 1) {
            t.full = all;
        }
        p.texts.push_back(std::move(t));
    };
    tag(above, scale.top);
    tag(below, scale.bottom);
}

// The moving averages as lines through the bars' middles, each in its colour, with a legend of
// their last values at the plot's top left.
void DrawAverages(Picture& p, const PriceChart& chart, const TextWidth& textWidth) {
    static constexpr Rgb kColors[] = {{60, 60, 60}, {215, 130, 0}, {190, 0, 190}, {0, 130, 170}};
    const PriceScale& scale = p.scale;
    double x = scale.left + 4;
    for (size_t a = 0; a < chart.averageValues.size() && a < chart.averages.size(); ++a) {
        const std::vector<double>& values = chart.averageValues[a];
        // The first, dark grey on the light chart, light grey on the dark; each legend readable.
        const Rgb color =
            Readable(a == 0 && !IsLight(p.colors.plot) ? Rgb{200, 200, 200}
                                                       : kColors[a % std::size(kColors)],
                     p.colors.plot, kLeastTextContrast);
        bool joined = false;  // the bar before had a value in view
        double lastX = 0;
        double lastY = 0;
        for (size_t i = 0; i < values.size(); ++i) {
            if (!std::isfinite(values[i]) || values[i] < scale.low || values[i] > scale.high) {
                joined = false;
                continue;
            }
            const double atX = scale.X(i);
            const double atY = scale.Y(values[i]);
            if (joined) {
                p.lines.push_back({lastX, lastY, atX, atY, color, 1, false});
            }
            joined = true;
            lastX = atX;
            lastY = atY;
        }
        const double value = values.empty() ? std::nan("") : values.back();
        std::string legend = std::string("MA").append(std::to_string(chart.averages[a]));
        if (std::isfinite(value)) {
            legend.append(" ").append(FormatLevel(value, chart.decimals));
        }
        p.texts.push_back(Text(x, scale.top + 12, legend, color, kTextSize - 1, Anchor::Start));
        x += textWidth(legend, kTextSize - 1) + 12;
    }
}

// The prices that would change the move, where they lie on the axis: dashed lines across the
// plot, each named with its price at the plot's right end.
// `ink` laid over `ground` at `share` of its strength: a translucent colour on a known ground.
Rgb Blended(const Rgb& ink, const Rgb& ground, double share) {
    const auto mix = [share](uint8_t a, uint8_t b) {
        return static_cast<uint8_t>(std::lround(a * share + b * (1 - share)));
    };
    return {mix(ink.r, ground.r), mix(ink.g, ground.g), mix(ink.b, ground.b)};
}

// The zones where the legs' levels meet, as bands across the plot behind the bars, the darker
// the more legs meet in each.
void DrawZones(Picture& p, const PriceChart& chart) {
    const PriceScale& scale = p.scale;
    for (const ChartZone& zone : chart.zones) {
        if (zone.high < scale.low || zone.low > scale.high) {
            continue;
        }
        const double top = std::max(scale.top, scale.Y(std::min(zone.high, scale.high)));
        const double bottom = std::min(scale.bottom, scale.Y(std::max(zone.low, scale.low)));
        const double height = std::max(2.0, bottom - top);
        const Rgb fill = Blended(p.colors.zones, p.colors.plot,
                                 std::min(0.5, 0.12 * static_cast<double>(zone.legs)));
        p.rects.push_back({scale.left, (top + bottom - height) / 2, scale.right - scale.left,
                           height, fill, fill});
    }
}

// The legs as straight lines from turn to turn, cut at the plot's sides: the latest strong, the
// older ones faint.
void DrawLegs(Picture& p, const PriceChart& chart) {
    const PriceScale& scale = p.scale;
    const double n = static_cast<double>(chart.bars.size());
    const auto x = [&](double bar) { return scale.left + (bar + 0.5) * scale.slot; };
    for (size_t i = 0; i < chart.legs.size(); ++i) {
        const ChartLeg& leg = chart.legs[i];
        double from = static_cast<double>(leg.fromBar);
        double to = static_cast<double>(leg.toBar);
        if (to < 0 || from > n - 1 || to <= from) {
            continue;
        }
        const auto priceAt = [&](double bar) {
            return leg.fromPrice + (leg.toPrice - leg.fromPrice) * (bar - from) / (to - from);
        };
        const double a = std::max(from, 0.0);
        const double b = std::min(to, n - 1);
        const double pa = priceAt(a);
        const double pb = priceAt(b);
        if (std::max(pa, pb) < scale.low || std::min(pa, pb) > scale.high) {
            continue;
        }
        const bool latest = i + 1 == chart.legs.size();
        p.lines.push_back({x(a), std::clamp(scale.Y(pa), scale.top, scale.bottom), x(b),
                           std::clamp(scale.Y(pb), scale.top, scale.bottom),
                           latest ? p.colors.legs : Blended(p.colors.legs, p.colors.plot, 0.4),
                           latest ? 2.0 : 1.5, false});
    }
}

void DrawMarks(Picture& p, const PriceChart& chart, const TextWidth& textWidth) {
    const PriceScale& scale = p.scale;
    for (const PriceMark& mark : chart.marks) {
        if (!std::isfinite(mark.price) || mark.price < scale.low || mark.price > scale.high) {
            continue;
        }
        const double y = scale.Y(mark.price);
        p.lines.push_back({scale.left, y, scale.right, y, p.colors.mark, 1, true});
        // At the plot's right end (its top left holds the averages' legend), on the side of its
        // line away from the move's end it may share it with: the high is named above it, the
        // low below.
        const bool upper = mark.price >= (LowPriceOf(chart) + HighPriceOf(chart)) / 2;
        p.texts.push_back(Fitted(Text(scale.right - 4, upper ? y + kTextSize : y - 3,
                                      mark.label + " " + FormatLevel(mark.price, chart.decimals),
                                      Readable(p.colors.mark, p.colors.plot, kLeastTextContrast),
                                      kTextSize - 1, Anchor::End),
                                 (scale.right - scale.left) / 2, textWidth));
    }
}

// The swing's low below its bar and its high above, at the prices the move takes, with their
// dates, kept inside the plot, and a dashed line joining them; a projection's start C marked,
// the legs A-B-C joined.
void DrawMove(Picture& p, const PriceChart& chart, const TextWidth& textWidth) {
    const PriceScale& scale = p.scale;
    const size_t n = chart.bars.size();
    auto inView = [&](long bar) { return bar >= 0 && static_cast<size_t>(bar) < n; };
    const double lowPrice = LowPriceOf(chart);
    const double highPrice = HighPriceOf(chart);
    const Rgb leg{90, 90, 90};
    if (inView(chart.lowBar) && inView(chart.highBar)) {
        const auto lowAt = static_cast<size_t>(chart.lowBar);
        const auto highAt = static_cast<size_t>(chart.highBar);
        p.lines.push_back(
            {scale.X(lowAt), scale.Y(lowPrice), scale.X(highAt), scale.Y(highPrice), leg, 1, true});
        if (inView(chart.fromBar) && std::isfinite(chart.fromPrice)) {
            // The later end B to the start C: the second leg of A-B-C.
            const bool upFirst = lowAt <= highAt;
            const size_t b = upFirst ? highAt : lowAt;
            const double bPrice = upFirst ? highPrice : lowPrice;
            p.lines.push_back({scale.X(b), scale.Y(bPrice),
                               scale.X(static_cast<size_t>(chart.fromBar)),
                               scale.Y(chart.fromPrice), leg, 1, true});
        }
    }
    auto mark = [&](long bar, double price, const std::string& word, bool below) {
        if (!inView(bar) || !std::isfinite(price)) {
            return;
        }
        const PriceBarShown& shown = chart.bars[static_cast<size_t>(bar)];
        const std::string text =
            word + " " + FormatLevel(price, chart.decimals) + " " + ShownDate(shown);
        const double half = textWidth(text, kTextSize) / 2;
        double at = std::clamp(scale.X(static_cast<size_t>(bar)), scale.left + half + 2,
                               std::max(scale.left + half + 2, scale.right - half - 2));
        double y = scale.Y(price) + (below ? 14 : -6);
        // Clear of the averages' legend at the plot's top left: right of it where there is
        // room, else under its point.
        if (!below && y - kTextSize < scale.top + 14 && !chart.averageValues.empty()) {
            double legendRight = scale.left;
            for (const PictureText& t : p.texts) {
                if (t.y == scale.top + 12) {
                    legendRight = std::max(legendRight, t.x + textWidth(t.text, t.size));
                }
            }
            if (at - half < legendRight + 6) {
                if (legendRight + 6 + 2 * half < scale.right - 2) {
                    at = legendRight + 6 + half;
                } else {
                    y = scale.Y(price) + 14;
                }
            }
        }
        p.texts.push_back(Text(at, y, text, p.colors.ink, kTextSize, Anchor::Middle));
    };
    mark(chart.lowBar, lowPrice, chart.words.low, true);
    mark(chart.highBar, highPrice, chart.words.high, false);
    if (inView(chart.fromBar) && std::isfinite(chart.fromPrice)) {
        const double x = scale.X(static_cast<size_t>(chart.fromBar));
        const double y = scale.Y(chart.fromPrice);
        // A small diamond at C.
        p.lines.push_back({x - 5, y, x, y - 5, p.colors.ink, 1.5, false});
        p.lines.push_back({x, y - 5, x + 5, y, p.colors.ink, 1.5, false});
        p.lines.push_back({x + 5, y, x, y + 5, p.colors.ink, 1.5, false});
        p.lines.push_back({x, y + 5, x - 5, y, p.colors.ink, 1.5, false});
        // Below a C under the move's middle (a pullback's), above one over it.
        mark(chart.fromBar, chart.fromPrice, chart.words.from,
             chart.fromPrice <= (lowPrice + highPrice) / 2);
    }
}

}  // namespace

std::string CloseAndLevelsAround(const PriceChart& chart) {
    // On a picture wide enough, the band is one line.
    return CloseBand(chart, DrawnLevels(chart), std::numeric_limits<double>::infinity(),
                     &EstimatedTextWidth)
        .front();
}

std::string ShownValues(const PriceChart& chart) {
    std::string text = chart.caption.empty() ? std::string() : chart.caption + "\n";
    if (!chart.bars.empty()) {
        text += CloseAndLevelsAround(chart) + "\n";
    }
    text += "比例\t价位\n";
    for (size_t i = 0; i < chart.labels.size() && i < chart.levels.size(); ++i) {
        if (i < chart.drawn.size() && !chart.drawn[i]) {
            continue;  // the mode gives it no price: no label shows it
        }
        // The label's own text, without its grouping.
        std::string shown = FormatLevel(chart.levels[i], chart.decimals);
        std::erase(shown, ',');
        text += chart.labels[i] + "\t" + shown + "\n";
    }
    return text;
}

Picture LayoutPriceChart(const PriceChart& chart, double width, double height,
                         const TextWidth& textWidth) {
    Picture p;
    p.width = width;
    p.height = height;
    p.colors = chart.dark ? DarkChartColors() : LightChartColors();
    p.background = p.colors.background;
    p.texts.push_back(
        Fitted(Text(8, 16, chart.caption, p.colors.ink, 12, Anchor::Start), width - 16, textWidth));
    if (chart.bars.empty()) {
        return p;
    }
    const std::vector<double> levels = DrawnLevels(chart);
    const PriceRange range = RangeOf(chart, levels);

    // The last close and the levels around it, in a band of their own above the plot: no
    // candle is covered by it.
    const std::vector<std::string> band = CloseBand(chart, levels, width, textWidth);
    constexpr double kLine = kTextSize + 5;
    for (size_t line = 0; line < band.size(); ++line) {
        p.texts.push_back(
            Fitted(Text(12, kCaptionHeight + 2 + static_cast<double>(line + 1) * kLine - 4,
                        band[line], p.colors.ink, kTextSize, Anchor::Start),
                   width - 20, textWidth));
    }
    const double top = kCaptionHeight + 4 + static_cast<double>(band.size()) * kLine;
    // The volumes, where the bars have them, in a pane below the prices.
    const double plotBottom = height - kDateHeight;
    const bool volumes = HasVolumes(chart);
    const double pane = volumes ? std::clamp((plotBottom - top) * 0.18, 24.0, 110.0) : 0;
    const double bottom = volumes ? plotBottom - pane - 4 : plotBottom;

    const AxisTicks ticks = TicksOf(range, top, bottom);
    const double close = LastCloseOf(chart);
    const std::string closeTag = FormatLevel(close, chart.decimals);
    double axisWidth = textWidth(closeTag, kTextSize) + 4;
    for (const double v : ticks.prices) {
        axisWidth = std::max(axisWidth, textWidth(ticks.Text(v), kTextSize));
    }
    axisWidth = std::min(axisWidth, width * 0.4);  // a huge price's digits leave the bars room
    LevelLabels labels = LabelsOf(chart, levels, range, width, textWidth);

    const double left = 8;
    double right = width - axisWidth - 14 - labels.column;
    if (chart.plotRight > left) {
        // Held: the labels take what room is left of their column, shortened where need be.
        right = std::min(chart.plotRight, width - axisWidth - 14);
        labels.column = width - axisWidth - 14 - right;
    }
    const double slot = (right - left) / static_cast<double>(chart.bars.size());
    p.scale = {left, top, right, bottom, range.low, range.high, slot, range.log};
    p.rects.push_back({left, top, right - left, bottom - top, p.colors.frame, p.colors.plot});

    // The price axis on the right, at round steps; the last close's tag covers the tick labels
    // it meets.
    const double axisX = right + labels.column + 6;
    p.axisX = axisX;
    constexpr double kTagHeight = kTextSize * 1.3;
    for (const double v : ticks.prices) {
        const double y = p.scale.Y(v);
        p.lines.push_back({left, y, right + labels.column + 4, y, p.colors.tick, 1, false});
        if (std::fabs(y - p.scale.Y(close)) >= kTagHeight) {
            p.texts.push_back(
                Text(axisX, y + 4, ticks.Text(v), p.colors.ink, kTextSize, Anchor::Start));
        }
    }
    p.datesY = plotBottom;
    DrawDates(p, chart, plotBottom, textWidth);
    if (volumes) {
        DrawVolumes(p, chart, bottom + 4, plotBottom);
    }
    DrawZones(p, chart);
    DrawBars(p, chart);
    DrawAverages(p, chart, textWidth);
    DrawLegs(p, chart);
    DrawLevels(p, levels, labels, textWidth);
    DrawMarks(p, chart, textWidth);
    DrawMove(p, chart, textWidth);

    // The last close's tag on the price axis, white on the close line's ink; beyond the
    // prices shown (older bars shown), at the axis's edge with an arrow, and no line.
    const double closeY = std::clamp(p.scale.Y(close), top, bottom);
    const bool closeBeyond = closeY != p.scale.Y(close);
    if (!closeBeyond) {
        p.lines.push_back({left, closeY, right, closeY, p.colors.ink, 1, true});
    }
    p.texts.push_back(Text(axisX, closeY + 4,
                           closeBeyond ? (close > range.high ? "▲ " : "▼ ") + closeTag : closeTag,
                           p.colors.onInk, kTextSize, Anchor::Start, p.colors.ink));
    return p;
}

std::string SvgOf(const Picture& picture) {
    std::string svg = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
    svg += "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" + Coordinate(picture.width) +
           "\" height=\"" + Coordinate(picture.height) + "\" viewBox=\"0 0 " +
           Coordinate(picture.width) + " " + Coordinate(picture.height) +
           "\" font-family=\"sans-serif\">\n";
    svg += "<rect width=\"100%\" height=\"100%\" fill=\"" + Color(picture.background) + "\"/>\n";
    for (const PictureRect& r : picture.rects) {
        svg += "<rect x=\"" + Coordinate(r.x) + "\" y=\"" + Coordinate(r.y) + "\" width=\"" +
               Coordinate(r.width) + "\" height=\"" + Coordinate(r.height) + "\" fill=\"" +
               (r.fill ? Color(*r.fill) : std::string("none")) + "\" stroke=\"" + Color(r.stroke) +
               "\"/>\n";
    }
    for (const PictureLine& l : picture.lines) {
        svg += "<line x1=\"" + Coordinate(l.x1) + "\" y1=\"" + Coordinate(l.y1) + "\" x2=\"" +
               Coordinate(l.x2) + "\" y2=\"" + Coordinate(l.y2) + "\" stroke=\"" + Color(l.color) +
               "\" stroke-width=\"" + Coordinate(l.width) + "\"" +
               (l.dashed ? " stroke-dasharray=\"4 3\"" : "") + "/>\n";
    }
    for (const PictureText& t : picture.texts) {
        if (t.box) {
            const TextBox b = BoxOf(t, EstimatedTextWidth(t.text, t.size));
            svg += "<rect x=\"" + Coordinate(b.x) + "\" y=\"" + Coordinate(b.y) + "\" width=\"" +
                   Coordinate(b.width) + "\" height=\"" + Coordinate(b.height) + "\" fill=\"" +
                   Color(*t.box) + "\"/>\n";
        }
        const char* anchor = t.anchor == PictureText::Anchor::Start    ? "start"
                             : t.anchor == PictureText::Anchor::Middle ? "middle"
                                                                       : "end";
        // A shortened text keeps its whole as the title a viewer shows over it.
        svg += "<text x=\"" + Coordinate(t.x) + "\" y=\"" + Coordinate(t.y) + "\" font-size=\"" +
               Coordinate(t.size) + "\" fill=\"" + Color(t.color) + "\" text-anchor=\"" + anchor +
               "\" xml:space=\"preserve\">" +
               (t.full.empty() ? std::string() : "<title>" + XmlEscaped(t.full) + "</title>") +
               XmlEscaped(t.text) + "</text>\n";
    }
    svg += "</svg>\n";
    return svg;
}

}  // namespace kestova
