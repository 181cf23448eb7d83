#pragma once

#include <QWidget>

namespace kestova {

// The Help window: the help text in an editable memo. Closing it only hides it; what was
// typed stays until the program ends.
class TForm7 : public QWidget {
    Q_OBJECT

public:
    explicit TForm7(QWidget* parent = nullptr);

    // The text is loaded when the window is first shown, not at start-up.
    void setVisible(bool visible) override;

private:
    bool built_ = false;
};

// The help text as shipped, one string per stored line.
QStringList HelpTextLines();

}  // namespace kestova
