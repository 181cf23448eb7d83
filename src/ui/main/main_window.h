// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QWidget>

#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "history/swing.h"
#include "ratios/levels.h"
#include "ratios/ratio_list.h"

class QAction;
class QMenu;

namespace kestova {

class AboutWindow;
class PriceWindow;
class CommandBar;
class GradientPanel;
class HelpWindow;
class LevelChart;
class Prompter;
class SettingsPanel;
class Shell;

// The main window `zorvek`: the command bar, the banner, the level chart and the settings
// panel. It owns the ratio list in effect and the inputs of the last calculation.
class MainWindow : public QWidget {
    Q_OBJECT

public:
    // `iniPath` is the settings file; `prompter` and `shell` carry everything that would
    // block or leave the process.
    MainWindow(std::filesystem::path iniPath, Prompter& prompter, Shell& shell,
               QWidget* parent = nullptr);
    ~MainWindow() override;

    // Reads the ratio list from the settings file and, when every item converts, makes it the
    // list in effect with one bar per ratio at 0. Throws the first item's conversion error
    // and then changes nothing.
    void LoadRatios();

    const std::string& RatioText() const { return ratioText_; }
    const RatioList& Ratios() const { return ratios_; }
    // The index of the last bar; -1 without ratios.
    int LastIndex() const { return static_cast<int>(ratios_.labels.size()) - 1; }
    double LowValue() const { return lowValue_; }
    double HighValue() const { return highValue_; }
    double OffsetValue() const { return offsetValue_; }
    // True while a dropped price history is being read.
    bool ReadingHistory() const { return readingHistory_; }
    const std::filesystem::path& IniPath() const { return iniPath_; }

    LevelChart* Chart() const { return chart_; }
    QMenu* ModeMenu() const;
    SettingsPanel* Settings() const { return settingsPanel_; }
    AboutWindow* About() const { return aboutWindow_.get(); }
    HelpWindow* Help() const { return helpWindow_.get(); }
    PriceWindow* PriceView() const { return priceWindow_.get(); }

protected:
    void resizeEvent(QResizeEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    // The handlers, each run inside the error guard when the user triggers it.
    void LoadStoredList();
    void Calculate(Mode mode);
    void ClearLevels();
    void OpenSettings();
    void CloseSettings();
    void SaveSettings();
    void OpenCalculator();
    void ShowAbout();
    void ShowHelp();
    // Fills the low and the high with the latest swing of a dropped price history, read on a
    // thread of its own; TakeSwing takes the result back on this thread.
    void TakeSwingFrom(const QString& path);
    void TakeSwing(quint64 ticket, const std::string& file, const std::optional<SwingResult>& swing,
                   const std::string& error);

    // Reads data.ini again when it is no longer the version last read.
    void ReloadIfStoreChanged();
    void ArrangeChildren();
    void BuildModeMenu();
    void ApplyRatios(std::string text, RatioList ratios);
    // The chart's facts line for the calculation in `mode` just made.
    QString Facts(Mode mode) const;
    // Draws the dropped history's bars with the move and the levels now in effect.
    void UpdatePriceView();
    // A swing picked by hand in the price view: the fields take it, the levels follow.
    void TakeSwingPicked(double low, double high);
    QAction* AddAction(const char* name, const QString& caption, void (MainWindow::*handler)());
    template <typename F>
    void Run(F&& handler);

    std::filesystem::path iniPath_;
    Prompter& prompter_;
    Shell& shell_;

    std::string ratioText_;
    std::string loadedVersion_;  // of data.ini when it was last read
    RatioList ratios_;
    double lowValue_ = 0;
    double highValue_ = 0;
    double offsetValue_ = 0;
    std::optional<Mode> lastMode_;  // the mode picked last, which a dropped move is shown in
    // The last dropped history's move, as the chart's facts name it.
    struct DroppedMove {
        QString file;
        QString symbol;
        SwingResult swing;
    };
    std::optional<DroppedMove> dropped_;
    quint64 historyTicket_ = 0;  // the latest drop's number
    bool readingHistory_ = false;

    QAction* clearAction_ = nullptr;
    QAction* settingsAction_ = nullptr;
    QAction* calculatorAction_ = nullptr;
    QAction* aboutAction_ = nullptr;
    QAction* helpAction_ = nullptr;
    QAction* okAction_ = nullptr;
    QAction* cancelAction_ = nullptr;

    QWidget* body_ = nullptr;
    CommandBar* commandBar_ = nullptr;
    GradientPanel* banner_ = nullptr;
    LevelChart* chart_ = nullptr;
    SettingsPanel* settingsPanel_ = nullptr;

    std::unique_ptr<AboutWindow> aboutWindow_;
    std::unique_ptr<HelpWindow> helpWindow_;
    std::unique_ptr<PriceWindow> priceWindow_;
    QAction* showPriceViewAction_ = nullptr;
};

}  // namespace kestova
