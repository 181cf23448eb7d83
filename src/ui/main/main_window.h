#pragma once

#include <QWidget>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "application.h"
#include "levels.h"

class QAction;
class QMenu;
class QToolButton;

namespace kestova {

class FlatGroupBox;
class GradientPanel;
class LevelChart;
class MenuButton;
class PriceEdit;
class Shell;
class SettingsPanel;
class TForm5;
class TForm7;

// The main window: the command bar, the banner, the level chart and the settings panel. It
// owns the ratio list in effect and the inputs of the last calculation.
class Tzorvek : public QWidget {
    Q_OBJECT

public:
    // `iniPath` is the settings file; `prompter` and `shell` carry everything that would
    // block or leave the process.
    Tzorvek(std::filesystem::path iniPath, Prompter& prompter, Shell& shell,
            QWidget* parent = nullptr);
    ~Tzorvek() override;

    // Reads the ratio list from the settings file (an empty value: the default list) and,
    // when every item converts, makes it the list in effect with one bar per ratio at 0.
    // Throws the first item's conversion error and then changes nothing.
    void LoadRatios();

    // The handlers, each run inside the error guard when the user triggers it.
    void ModeItemClick(QAction* item);
    void clearExecute();
    void settingExecute();
    void closesettingExecute();
    void dosetExecute();
    void jsqExecute();
    void aboutExecute();
    void helpExecute();
    void loweditEnter();
    void higheditEnter();
    void addeditEnter();
    void loweditKeyPress(QChar& key);
    void pareditKeyPress(QChar& key);

    const std::string& RatioText() const { return ratioText_; }
    const std::vector<std::string>& RatioLabels() const { return ratioLabels_; }
    const TgoldArray& RatioValues() const { return ratioValues_; }
    int LastIndex() const { return lastIndex_; }
    double LowValue() const { return lowValue_; }
    double HighValue() const { return highValue_; }
    double AddValue() const { return addValue_; }
    const std::filesystem::path& IniPath() const { return iniPath_; }

    LevelChart* Chart() const { return chart_; }
    QMenu* CalculationMenu() const { return funcmenu_; }
    SettingsPanel* Settings() const { return setdlg_; }
    TForm5* AboutWindow() const { return form5_.get(); }
    TForm7* HelpWindow() const { return form7_.get(); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void FormCreate();
    void BuildCommandBar();
    void ArrangeChildren();
    void BuildCalculationMenu();
    void ApplyRatioList(std::string text, std::vector<std::string> labels, TgoldArray values);
    void ShowInfoWindow(QWidget* window, bool& shownBefore);
    QAction* AddAction(const char* name, const QString& caption, void (Tzorvek::*handler)());
    template <typename F>
    void Run(F&& handler) {
        Guarded(prompter_, std::forward<F>(handler));
    }

    std::filesystem::path iniPath_;
    Prompter& prompter_;
    Shell& shell_;

    std::string ratioText_;
    std::vector<std::string> ratioLabels_;
    TgoldArray ratioValues_;
    int lastIndex_ = 0;
    double lowValue_ = 0;
    double highValue_ = 0;
    double addValue_ = 0;

    QWidget* rzPanel2_ = nullptr;
    FlatGroupBox* commandBar_ = nullptr;
    GradientPanel* banner_ = nullptr;
    LevelChart* chart_ = nullptr;
    PriceEdit* lowedit_ = nullptr;
    PriceEdit* highedit_ = nullptr;
    PriceEdit* addedit_ = nullptr;
    MenuButton* menuButton_ = nullptr;
    QMenu* funcmenu_ = nullptr;
    SettingsPanel* setdlg_ = nullptr;
    QAction* clear_ = nullptr;
    QAction* setting_ = nullptr;
    QAction* jsq_ = nullptr;
    QAction* about_ = nullptr;
    QAction* help_ = nullptr;
    QAction* doset_ = nullptr;
    QAction* closesetting_ = nullptr;

    std::unique_ptr<TForm5> form5_;
    std::unique_ptr<TForm7> form7_;
    bool form5Shown_ = false;
    bool form7Shown_ = false;
};

}  // namespace kestova
