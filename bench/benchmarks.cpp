// SPDX-License-Identifier: GPL-3.0-or-later
// kestova_bench: the figures behind the window's and the engine's speed. Figures only: no
// benchmark is a test.
#include <QAction>
#include <QApplication>
#include <QImage>
#include <QMenu>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <fstream>
#include <random>

#include "chart_layout.h"
#include "fonts.h"
#include "level_chart.h"
#include "main_window.h"
#include "numbers/number_reading.h"
#include "picture/move_chart.h"
#include "picture/price_picture.h"
#include "price_edit.h"
#include "prompter.h"
#include "ratios/levels.h"
#include "ratios/ratio_list.h"
#include "session/session.h"
#include "shell.h"

namespace {

using namespace kestova;

class SilentPrompter : public Prompter {
public:
    void ShowMessage(const QString&) override {}
    QString AskSavePath(const QString&, const QString&, QString*) override { return {}; }
    QString AskOpenPath(const QString&, const QString&) override { return {}; }
    QString AskOpenFolder(const QString&) override { return {}; }
    int AskChoice(const QString&, const QStringList&) override { return -1; }
    std::optional<ReadingChoices> AskColumnRoles(const QString&, const FilePreview&,
                                                 const std::vector<std::string>&,
                                                 const PreviewReader&) override {
        return std::nullopt;
    }
    std::optional<std::vector<LevelAlert>> AskAlerts(const std::vector<std::string>&,
                                                     const QStringList&,
                                                     const std::vector<LevelAlert>&) override {
        return std::nullopt;
    }
    void ShowError(const QString& text) override {
        std::fprintf(stderr, "error: %s\n", qPrintable(text));
    }
};

class NoShell : public Shell {
public:
    bool OpenCalculator(QWidget*) override { return true; }
    bool OpenUrl(const QString&, QWidget*) override { return true; }
};

// A ratio text of `count` items drawn from the default list, or as many as fit in `bytes`.
std::string RatioText(size_t count, size_t bytes = SIZE_MAX) {
    const std::vector<std::string> items = SplitRatioText(kDefaultRatioText);
    std::string text;
    for (size_t i = 0; i < count; ++i) {
        const std::string& item = items[i % items.size()];
        // The comma counts for every item but the first. With 5-byte items and a limit of 11, two
        // fit (5, then 5 + 1 + 5 = 11) and a third would need 17. An item is never cut.
        if (text.size() + (text.empty() ? 0 : 1) + item.size() > bytes) {
            break;
        }
        text += text.empty() ? "" : ",";
        text += item;
    }
    return text;
}

void BM_ParseDefaultList(benchmark::State& state) {
    for (auto _ : state) {
        benchmark::DoNotOptimize(ParseRatioList(kDefaultRatioText));
    }
}
BENCHMARK(BM_ParseDefaultList);

void BM_ParseList2047Bytes(benchmark::State& state) {
    // The count is only a ceiling: the byte limit ends the text long before it.
    const std::string text = RatioText(100000, 2047);
    for (auto _ : state) {
        benchmark::DoNotOptimize(ParseRatioList(text));
    }
    // The text ends at a whole item and may be shorter than the limit, so the real size is
    // reported.
    state.counters["bytes"] = static_cast<double>(text.size());
    state.counters["items"] = static_cast<double>(SplitRatioText(text).size());
}
BENCHMARK(BM_ParseList2047Bytes);

void BM_BarValues(benchmark::State& state) {
    const RatioList list = ParseRatioList(RatioText(static_cast<size_t>(state.range(0))));
    for (auto _ : state) {
        benchmark::DoNotOptimize(LevelValues(Mode::Rebound, list.values, 10, 15, 0));
    }
}
BENCHMARK(BM_BarValues)->Arg(16)->Arg(1000);

void BM_ReadPriceText(benchmark::State& state) {
    const std::string texts[] = {"10.555", "(12.5)", "1,234.5", "1e-2", "0.00"};
    size_t i = 0;
    for (auto _ : state) {
        // The index wraps after the five forms, so the figure is an average over them.
        benchmark::DoNotOptimize(ReadPriceText(texts[i++ % std::size(texts)]));
    }
}
BENCHMARK(BM_ReadPriceText);

// A real main window on a data.ini of `count` ratios, its fields filled in.
struct Window {
    explicit Window(size_t count) {
        std::ofstream(dir.filePath("data.ini").toStdString())
            << "[molv]\nnum=" << RatioText(count) << "\n";
        window = std::make_unique<MainWindow>(dir.filePath("data.ini").toStdString(),
                                              dir.filePath("state"), prompter, shell);
        window->findChild<PriceEdit*>("lowedit")->setText("10.00");
        window->findChild<PriceEdit*>("highedit")->setText("15.00");
    }
    QTemporaryDir dir;
    SilentPrompter prompter;
    NoShell shell;
    std::unique_ptr<MainWindow> window;
};

void BM_ChartLayout(benchmark::State& state) {
    Window w(static_cast<size_t>(state.range(0)));
    w.window->ModeMenu()->actions().at(2)->trigger();
    LevelChart* chart = w.window->LevelChartWidget();
    for (auto _ : state) {
        // A bar set again: the layout is made anew, not taken from the chart's cache.
        chart->SetBarValue(0, chart->Bar(0).value);
        benchmark::DoNotOptimize(&chart->Layout());
    }
}
BENCHMARK(BM_ChartLayout)->Arg(16)->Arg(1000)->Unit(benchmark::kMicrosecond);

void BM_ModePickAndRepaint(benchmark::State& state) {
    Window w(static_cast<size_t>(state.range(0)));
    LevelChart* chart = w.window->LevelChartWidget();
    QImage image(chart->size(), QImage::Format_ARGB32_Premultiplied);
    const QList<QAction*> modes = w.window->ModeMenu()->actions();
    int i = 0;
    for (auto _ : state) {
        // Each pass triggers a different action from the one before, so a pass does not pick the
        // same mode twice running.
        modes.at(i++ % 4)->trigger();
        // Rendering into the image paints at once, which keeps the drawing inside the timed loop
        // instead of leaving it to the event loop.
        chart->render(&image);
    }
}
BENCHMARK(BM_ModePickAndRepaint)->Arg(16)->Arg(1000)->Unit(benchmark::kMicrosecond);

// One step of a drag of a move's end on a history of `count` bars: the move picked again, the
// chart's marks built from the session for the view that holds the bars, the stretch shown cut
// out and laid out, as the price view does it for every bar the pointer passes.
void BM_DragStepOnHistory(benchmark::State& state) {
    const auto count = static_cast<size_t>(state.range(0));
    LoadedHistory history;
    history.file = "long.csv";
    std::mt19937 random(7);
    double price = 100;
    for (size_t i = 0; i < count; ++i) {
        price *= 1 + (static_cast<double>(random() % 2001) - 1000) / 100000;
        history.swing.lastBars.push_back(
            {"2024-01-02 09:31", price, price * 1.002, price * 0.998, price, 0});
    }
    history.swing.bars = static_cast<long>(count);
    history.swing.move = {
        {history.swing.lastBars[count - 100].low, "a", static_cast<long>(count - 100)},
        {history.swing.lastBars[count - 10].high, "b", static_cast<long>(count - 10)},
        Direction::Up};
    Session session;
    session.SetHistory(std::move(history), 0);
    // The view holds the bars, given once; each step sends it the marks.
    PriceChart held = session.PriceChartOf("caption", {});
    size_t step = 0;
    for (auto _ : state) {
        session.PickMove({count - 100, false}, {count - 20 + step++ % 10, true}, 0, true);
        static_cast<PriceChartMarks&>(held) = session.PriceMarksOf("caption", {});
        const PriceChart shown = StretchOf(held, count - 120, 120);
        benchmark::DoNotOptimize(LayoutPriceChart(shown, 900, 500, &EstimatedTextWidth));
    }
}
BENCHMARK(BM_DragStepOnHistory)
    ->Arg(250)
    ->Arg(50'000)
    ->Arg(1'000'000)
    ->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QApplication app(argc, argv);
    InstallFonts();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
