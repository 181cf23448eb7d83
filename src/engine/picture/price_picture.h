// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cmath>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "history/kept_bars.h"
#include "picture/colors.h"

// The picture of a move on its prices: candles (or a close line), the swing's low and high, the
// levels as lines across the bars, the last close and its support and resistance. One layout of
// shapes and texts in pixels, drawn by any back end: SVG here, a painter in the window.
namespace kestova {

struct PictureRect {
    double x = 0, y = 0, width = 0, height = 0;
    Rgb stroke;
    std::optional<Rgb> fill;  // nothing: hollow
};

struct PictureLine {
    double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    Rgb color;
    double width = 1;
    bool dashed = false;
};

struct PictureText {
    enum class Anchor { Start, Middle, End };
    double x = 0;
    double y = 0;  // the baseline
    std::string text;
    Rgb color;
    double size = 12;  // pixels
    Anchor anchor = Anchor::Start;
    std::optional<Rgb> box;  // a box of this colour behind the text, where it crosses bars
    std::string full = {};   // the whole text, where `text` is shortened with "…" to fit
};

// Where the bars stand in a price chart's picture: what a click is matched against.
struct PriceScale {
    double left = 0, top = 0, right = 0, bottom = 0;  // the plot
    double low = 0, high = 0;                         // the prices at its bottom and top
    double slot = 0;                                  // the width each bar takes
    bool log = false;  // prices by ratio: equal heights are equal percentages
    double X(size_t bar) const { return left + (static_cast<double>(bar) + 0.5) * slot; }
    double Y(double price) const {
        const double part =
            log ? std::log(price / low) / std::log(high / low) : (price - low) / (high - low);
        return bottom - part * (bottom - top);
    }
    // The price at the height `y`, and the bar at `x` (none outside the plot's bars).
    double PriceAt(double y) const {
        const double part = (bottom - y) / (bottom - top);
        return log ? low * std::pow(high / low, part) : low + part * (high - low);
    }
    std::optional<size_t> BarAt(double x, size_t bars) const {
        if (slot <= 0 || x < left || x >= left + slot * static_cast<double>(bars)) {
            return std::nullopt;
        }
        return static_cast<size_t>((x - left) / slot);
    }
};

// The colours a price chart is drawn in: the light chart, or the dark one that follows a dark
// desktop. Every text and line is made readable on its ground from these.
struct ChartColors {
    Rgb background;  // around the plot
    Rgb plot;        // the plot's ground
    Rgb frame;       // the plot's frame
    Rgb ink;         // texts, the move's marks, the close's line
    Rgb tick;        // the price axis's lines across the plot
    Rgb mark;        // the prices that would change the move
    Rgb rising;      // a candle whose close is above its open
    Rgb falling;
    Rgb closes;  // the line of a file of closes alone
    Rgb legs;    // the zigzag's legs
    Rgb zones;   // the zones where their levels meet, shaded onto the plot
    Rgb onInk;   // a text on a box of ink: the last close's tag
};
const ChartColors& LightChartColors();
const ChartColors& DarkChartColors();

struct Picture {
    double width = 0;
    double height = 0;
    PriceScale scale;   // of a price chart with bars
    double axisX = 0;   // where the price axis's labels start, right of the level labels
    double datesY = 0;  // where the time axis starts, below the prices and their volumes
    Rgb background{255, 255, 255};
    ChartColors colors = LightChartColors();  // a price chart's
    std::vector<PictureRect> rects;           // drawn first, then the lines, then the texts
    std::vector<PictureLine> lines;
    std::vector<PictureText> texts;
};

// The picture's own words; the window passes Chinese ones.
struct PictureWords {
    std::string low = "low";
    std::string high = "high";
    std::string close = "close";
    std::string support = "support";
    std::string resistance = "resistance";
    std::string from = "from";  // a projection's start
    // The prices that would change the move.
    std::string breaks = "breaks";
    std::string confirms = "confirms";
    std::string extends = "extends";
    std::string volume = "volume";
};

// A price drawn as a thin dashed line across the plot, named at its left: where the move
// breaks, where the leg in progress is confirmed, where the move extends.
struct PriceMark {
    double price = 0;
    std::string label;
};

// A leg of the zigzag drawn under the move, from one turn to the next: its ends by bar among the
// chart's bars (a leg of a stretch may begin before its first bar or end after its last).
struct ChartLeg {
    long fromBar = 0;
    double fromPrice = 0;
    long toBar = 0;
    double toPrice = 0;
};

// Where the levels of several legs meet: a band shaded the darker the more legs meet in it.
struct ChartZone {
    double low = 0;
    double high = 0;
    size_t legs = 0;
};

// Everything a price chart draws but its bars: the move, the levels and how they are shown.
// A stretch of a long history is drawn by taking these with a few of its bars.
struct PriceChartMarks {
    long lowBar = -1;  // the swing's ends among the chart's bars, -1 where outside
    long highBar = -1;
    // The ends' prices, which a move picked by hand may take from either end of a bar (a
    // move from one bar's high to another's); NaN: the low of lowBar and the high of highBar.
    double lowPrice = std::nan("");
    double highPrice = std::nan("");
    // The close the price is placed by: the history's last, whatever stretch of bars is shown
    // (NaN: the last bar's).
    double lastClose = std::nan("");
    // The price a projection starts from and its bar among the bars (-1 where outside, or for
    // none): the start C of the legs A-B-C.
    long fromBar = -1;
    double fromPrice = std::nan("");
    std::vector<std::string> labels;  // the ratios as written
    std::vector<double> levels;       // their levels in the mode in effect, offset included
    std::vector<bool> drawn;          // per level: false where the mode gives it no price
    std::string caption;              // what was computed, above the chart
    PictureWords words;
    // The decimals prices are written with, as the file writes them (0: "#,##0.###").
    int decimals = 0;
    // The price axis takes in every level; else it fits the bars, and a level beyond them is
    // a tag at the plot's edge, so that far levels do not squash the candles.
    bool fitLevels = false;
    // The price axis by ratio of price, as log levels are spaced.
    bool logScale = false;
    // Drawn in the dark chart's colours.
    bool dark = false;
    std::vector<PriceMark> marks;
    // Moving averages of the closes, as Chinese trading software draws them (MA5, MA10,
    // MA20): their periods, and per period its value at each bar of `bars` (NaN where fewer
    // bars come before it), filled by StretchOf from the whole history.
    std::vector<int> averages;
    std::vector<std::vector<double>> averageValues;
    // The last legs of the zigzag, oldest first, the latest drawn strong and the others faint;
    // and the zones where their levels meet.
    std::vector<ChartLeg> legs;
    std::vector<ChartZone> zones;
    // Where the plot ends on the right, held while an end of the move is dragged so that the
    // bars stay under the pointer; 0: from the widths of the level labels and the axis.
    double plotRight = 0;
};

struct PriceChart : PriceChartMarks {
    std::vector<PriceBarShown> bars;  // oldest first
};

// The width of a text at a size in pixels.
using TextWidth = std::function<double(const std::string& text, double size)>;

// A sans-serif face's width of a UTF-8 text, near enough for placing labels and sizing their
// boxes where no font is at hand: the widest common face's advances for ASCII (0.64 of the
// size a digit, 0.32 a blank or a point), the size for a wide (CJK) character.
double EstimatedTextWidth(const std::string& text, double size);

// Where a text's box stands: its left, top, width and height, for `textWidth`.
struct TextBox {
    double x = 0, y = 0, width = 0, height = 0;
};
TextBox BoxOf(const PictureText& text, double width);

// The prices of the chart's move, its last close and its bars' dates as the picture writes them.
double LowPriceOf(const PriceChart& chart);
double HighPriceOf(const PriceChart& chart);
double LastCloseOf(const PriceChart& chart);
// The bars' dates as a person reads them (ReadableDate).
std::string ShownDate(const PriceBarShown& bar);

// The last close and the levels around it, in one line as the band above the plot says them
// ("收盘 23.06  阻力 0.191 23.33 (+0.27, +1.174%)").
std::string CloseAndLevelsAround(const PriceChart& chart);

// What 复制数值 copies of the price view, as it shows it: the caption (the move with its dates),
// the close band, then "比例<TAB>价位" and each level drawn as its label writes it, without
// thousands separators so that a spreadsheet in any locale reads the numbers.
std::string ShownValues(const PriceChart& chart);

// Lays the chart out on `width` x `height` pixels. Rising bars (close at or above open) are
// hollow red and falling bars filled green, as Chinese charts draw them. The price axis has a
// tick about every 60 pixels and a tag for the last close; a dashed line joins the move's ends.
// On a small picture the level labels take a smaller size, down to a least one, and a text
// too long for its room is shortened with "…" (its whole text kept in `full`).
Picture LayoutPriceChart(const PriceChart& chart, double width, double height,
                         const TextWidth& textWidth);

// The picture as an SVG document; its texts are <text> elements.
std::string SvgOf(const Picture& picture);

// A text with &, <, >, " and ' written as XML writes them.
std::string XmlEscaped(const std::string& text);

}  // namespace kestova
