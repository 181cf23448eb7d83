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

namespace kestova {
namespace {

constexpr Rgb kRising{220, 0, 0};
constexpr Rgb kFalling{0, 150, 0};
constexpr Rgb kInk{0, 0, 0};
constexpr Rgb kGrid{160, 160, 160};
constexpr double kCaptionHeight = 24;
constexpr double kDateHeight = 26;
constexpr double kTextSize = 11;
constexpr Rgb kPlot{246, 246, 248};  // the plot's ground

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

}  // namespace

int DecimalsOfPrices(const std::vector<PriceBarShown>& bars) {
    int decimals = 2;
    for (const PriceBarShown& bar : bars) {
        for (const double v : {bar.open, bar.high, bar.low, bar.close}) {
            if (std::isfinite(v)) {
                decimals = std::max(decimals, DecimalsOf(v, 2, 4));
            }
        }
        if (decimals == 4) {
            break;
        }
    }
    return decimals;
}

Picture LayoutPriceChart(const PriceChart& chart, double width, double height,
                         const TextWidth& textWidth) {
    using Anchor = PictureText::Anchor;
    Picture p;
    p.width = width;
    p.height = height;
    // Grey, so that the white and yellow levels show.
    p.background = {232, 232, 236};
    p.texts.push_back(Text(8, 16, chart.caption, kInk, 12, Anchor::Start));
    const size_t n = chart.bars.size();
    if (n == 0) {
        return p;
    }
    // Prices as the file writes them; the axis's round numbers as they are.
    auto price = [&](double v) { return FormatLevel(v, chart.decimals); };
    // The levels drawn: a level its mode gives no price for (a rise or a fall by a ratio of 1
    // or more) has no line and no name.
    std::vector<double> levels = chart.levels;
    for (size_t i = 0; i < levels.size() && i < chart.drawn.size(); ++i) {
        if (!chart.drawn[i]) {
            levels[i] = std::numeric_limits<double>::quiet_NaN();
        }
    }
    // The price scale: every bar (and every level, where asked), with a margin.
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
    // A margin of a twentieth of the span; a flat (or all but flat) series is shown over a
    // thousandth of its price.
    const double magnitude = std::max(std::fabs(low), std::fabs(high));
    const double least = std::max(magnitude * 1e-3, 1e-6);
    if (!(high - low >= least)) {
        const double middle = low / 2 + high / 2;
        low = middle - least / 2;
        high = middle + least / 2;
    }
    // A log axis holds prices above 0 alone, its margin a twentieth of the span's ratio.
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
    // The last close and the levels around it, in a band of their own above the plot: no
    // candle is covered by it.
    const double close = chart.bars.back().close;
    std::vector<std::string> around{chart.words.close + " " + price(close)};
    // Among the levels drawn.
    std::vector<double> placed;
    std::vector<size_t> placedIndex;
    for (size_t i = 0; i < levels.size(); ++i) {
        if (std::isfinite(levels[i])) {
            placed.push_back(levels[i]);
            placedIndex.push_back(i);
        }
    }
    if (CanPlacePrice(close) && !placed.empty()) {
        const PricePosition position = AroundPrice(close, placed);
        auto name = [&](const std::string& role, const std::optional<size_t>& i) {
            if (!i) {
                return;
            }
            const double d = position.distance[*i];
            const size_t level = placedIndex[*i];
            const std::string part = role + " " + chart.labels[level] + " " + price(levels[level]) +
                                     " (" + (d > 0 ? "+" : "") + FormatLevel(d) + ", " +
                                     (d > 0 ? "+" : "") + FormatLevel(position.percent[*i]) + "%)";
            // On the same line while it fits the picture, else on a line of its own below.
            if (textWidth(around.back() + "  " + part, kTextSize) <= width - 24) {
                around.back() += "  " + part;
            } else {
                around.push_back(part);
            }
        };
        name(chart.words.support, position.support);
        name(chart.words.resistance, position.resistance);
    }
    constexpr double kLine = kTextSize + 5;
    for (size_t line = 0; line < around.size(); ++line) {
        p.texts.push_back(Text(12, kCaptionHeight + 2 + static_cast<double>(line + 1) * kLine - 4,
                               around[line], kInk, kTextSize, Anchor::Start));
    }
    const double top = kCaptionHeight + 4 + static_cast<double>(around.size()) * kLine;
    const double bottom = height - kDateHeight;
    // The price axis's ticks at round steps, about one per 60 pixels of height: a round step
    // is up to 2.5 times the one asked for, so a tick is asked for every 45 pixels.
    const double tickCount = std::max(2.0, std::floor((bottom - top) / 45));
    const auto step = static_cast<double>(AxisStep((high - low) / tickCount, magnitude));
    std::vector<double> axisTicks;
    if (step > 0) {
        for (double k = std::ceil(low / step); k * step <= high && axisTicks.size() < 100; k += 1) {
            axisTicks.push_back(k * step);
        }
    }
    const std::string closeTag = price(close);
    double axisWidth = textWidth(closeTag, kTextSize) + 4;
    for (const double v : axisTicks) {
        axisWidth = std::max(axisWidth, textWidth(FormatLevel(v), kTextSize));
    }
    axisWidth = std::min(axisWidth, width * 0.4);  // a huge price's digits leave the bars room
    // The levels' labels stand in a column of their own right of the last bar; a level beyond
    // the axis is a tag at its edge, an arrow saying which way it lies.
    std::vector<std::string> levelLabels(levels.size());
    std::vector<int> beyond(levels.size());  // -1 below the axis, +1 above it
    double labelColumn = 0;
    for (size_t i = 0; i < levels.size(); ++i) {
        if (std::isfinite(levels[i])) {
            beyond[i] = levels[i] > high ? 1 : levels[i] < low ? -1 : 0;
            levelLabels[i] = std::string(beyond[i] > 0   ? "▲ "
                                         : beyond[i] < 0 ? "▼ "
                                                         : "") +
                             (i < chart.labels.size() ? chart.labels[i] : std::string()) + "  " +
                             price(levels[i]);
            labelColumn = std::max(labelColumn, textWidth(levelLabels[i], kTextSize) + 14);
        }
    }
    labelColumn = std::min(labelColumn, width * 0.3);

    const double left = 8;
    const double right = width - axisWidth - 14 - labelColumn;
    const double slot = (right - left) / static_cast<double>(n);
    p.scale = {left, top, right, bottom, low, high, slot, log};
    auto y = [&](double v) { return p.scale.Y(v); };
    auto x = [&](size_t i) { return p.scale.X(i); };

    p.rects.push_back({left, top, right - left, bottom - top, kGrid, kPlot});

    // The price axis on the right, at round steps; the last close's tag covers the tick
    // labels it meets.
    const double axisX = right + labelColumn + 6;
    constexpr double kTagHeight = kTextSize * 1.3;
    for (const double v : axisTicks) {
        p.lines.push_back(
            {left, y(v), right + labelColumn + 4, y(v), Rgb{215, 215, 215}, 1, false});
        if (std::fabs(y(v) - y(close)) >= kTagHeight) {
            p.texts.push_back(
                Text(axisX, y(v) + 4, FormatLevel(v), kInk, kTextSize, Anchor::Start));
        }
    }
    // Dates along the bottom, as many as fit side by side with a gap, centred on their bars;
    // one that would pass the picture's edge or crowd the one before is left out.
    double dateWidth = 0;
    for (const PriceBarShown& bar : chart.bars) {
        dateWidth = std::max(dateWidth, textWidth(bar.date, kTextSize));
    }
    const size_t ticks = std::clamp<size_t>(
        static_cast<size_t>(std::max(0.0, (right - left) / (dateWidth + 24))), 1, n);
    double lastEnd = -1e300;
    for (size_t k = 0; k < ticks; ++k) {
        const size_t i = ticks == 1 ? n - 1 : k * (n - 1) / (ticks - 1);
        const double half = textWidth(chart.bars[i].date, kTextSize) / 2;
        if (x(i) - half < 2 || x(i) + half > width - 2 || x(i) - half < lastEnd + 12) {
            continue;
        }
        lastEnd = x(i) + half;
        p.lines.push_back({x(i), bottom, x(i), bottom + 4, kInk, 1, false});
        p.texts.push_back(
            Text(x(i), bottom + 16, chart.bars[i].date, kInk, kTextSize, Anchor::Middle));
    }

    // The bars: candles where the file has opens, else a line through the closes. A few bars
    // keep a candle's width: wide bodies hide nothing but look like another kind of chart.
    const bool candles = !std::isnan(chart.bars.front().open);
    const double body = std::min(slot * 0.7, 15.0);
    for (size_t i = 0; i < n; ++i) {
        const PriceBarShown& bar = chart.bars[i];
        if (!candles) {
            if (i > 0) {
                p.lines.push_back({x(i - 1), y(chart.bars[i - 1].close), x(i), y(bar.close),
                                   Rgb{0, 0, 128}, 1.5, false});
            }
            continue;
        }
        const bool rising = bar.close >= bar.open;
        const Rgb color = rising ? kRising : kFalling;
        const double bodyTop = y(std::max(bar.open, bar.close));
        const double bodyHeight = std::max(1.0, std::fabs(y(bar.open) - y(bar.close)));
        if (rising) {
            // Hollow: the wick stops at the body.
            p.lines.push_back({x(i), y(bar.high), x(i), bodyTop, color, 1, false});
            p.lines.push_back({x(i), bodyTop + bodyHeight, x(i), y(bar.low), color, 1, false});
        } else {
            p.lines.push_back({x(i), y(bar.high), x(i), y(bar.low), color, 1, false});
        }
        p.rects.push_back({x(i) - body / 2, bodyTop, body, bodyHeight, color,
                           rising ? std::nullopt : std::optional<Rgb>(color)});
    }

    // The levels across the bars, each labelled in the column right of the bars as the level
    // chart prints it, on a box that stands out from its colour (dark behind light colours).
    // Labels too near each other are moved apart, a short leader joining each to its line.
    std::vector<size_t> order;
    for (size_t i = 0; i < levels.size(); ++i) {
        if (std::isfinite(levels[i])) {
            order.push_back(i);
        }
    }
    std::sort(order.begin(), order.end(),
              [&](size_t a, size_t b) { return levels[a] > levels[b]; });
    constexpr double kLabelStep = kTextSize * 1.3 + 1;  // a label box and a pixel
    std::vector<double> labelY(order.size());           // the labels' middles, top to bottom
    for (size_t k = 0; k < order.size(); ++k) {
        const size_t i = order[k];
        const double at = beyond[i] > 0 ? top : beyond[i] < 0 ? bottom : y(levels[i]);
        labelY[k] = std::max(at, k > 0 ? labelY[k - 1] + kLabelStep : top);
    }
    // Past the bottom: the lowest ones move up, as far as the top allows.
    for (size_t k = order.size(); k-- > 0;) {
        const double limit = k + 1 < order.size() ? labelY[k + 1] - kLabelStep : bottom;
        labelY[k] = std::max(top, std::min(labelY[k], limit));
    }
    for (size_t k = 0; k < order.size(); ++k) {
        const size_t i = order[k];
        const double level = levels[i];
        const Rgb color = LevelColor(static_cast<int>(i));
        const Rgb line = Readable(color, kPlot, kLeastLineContrast);
        if (beyond[i] == 0) {
            p.lines.push_back({left, y(level), right, y(level), line, 1.5, false});
            p.lines.push_back({right, y(level), right + 6, labelY[k], line, 1, false});
        }
        const bool light = color.r * 299 + color.g * 587 + color.b * 114 > 150000;
        p.texts.push_back(Text(right + 8, labelY[k] + 4, levelLabels[i], color, kTextSize,
                               Anchor::Start, light ? Rgb{70, 70, 70} : kPlot));
    }

    // The swing's low below its bar and its high above, with their dates, kept inside the
    // plot, and a dashed line joining them.
    auto inView = [&](long bar) { return bar >= 0 && static_cast<size_t>(bar) < n; };
    if (inView(chart.lowBar) && inView(chart.highBar)) {
        const auto lowAt = static_cast<size_t>(chart.lowBar);
        const auto highAt = static_cast<size_t>(chart.highBar);
        p.lines.push_back({x(lowAt), y(chart.bars[lowAt].low), x(highAt),
                           y(chart.bars[highAt].high), Rgb{90, 90, 90}, 1, true});
    }
    auto mark = [&](long bar, bool isLow) {
        if (!inView(bar)) {
            return;
        }
        const PriceBarShown& shown = chart.bars[static_cast<size_t>(bar)];
        const double end = isLow ? shown.low : shown.high;
        const std::string text =
            (isLow ? chart.words.low : chart.words.high) + " " + price(end) + " " + shown.date;
        const double half = textWidth(text, kTextSize) / 2;
        const double at = std::clamp(x(static_cast<size_t>(bar)), left + half + 2,
                                     std::max(left + half + 2, right - half - 2));
        p.texts.push_back(
            Text(at, y(end) + (isLow ? 14 : -6), text, kInk, kTextSize, Anchor::Middle));
    };
    mark(chart.lowBar, true);
    mark(chart.highBar, false);

    p.lines.push_back({left, y(close), right, y(close), kInk, 1, true});
    // The last close's tag on the price axis, white on the close line's ink.
    p.texts.push_back(
        Text(axisX, y(close) + 4, closeTag, Rgb{255, 255, 255}, kTextSize, Anchor::Start, kInk));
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
        svg += "<text x=\"" + Coordinate(t.x) + "\" y=\"" + Coordinate(t.y) + "\" font-size=\"" +
               Coordinate(t.size) + "\" fill=\"" + Color(t.color) + "\" text-anchor=\"" + anchor +
               "\" xml:space=\"preserve\">" + XmlEscaped(t.text) + "</text>\n";
    }
    svg += "</svg>\n";
    return svg;
}

}  // namespace kestova
