#pragma once

#include <QToolButton>
#include <QWidget>

namespace kestova {

// The command bar's frame: a flat grey group box with its caption at the top left.
class FlatGroupBox : public QWidget {
    Q_OBJECT

public:
    FlatGroupBox(const QString& caption, QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString caption_;
};

// A panel filled with a vertical gradient from grey to white, its caption centred.
class GradientPanel : public QWidget {
    Q_OBJECT

public:
    explicit GradientPanel(QWidget* parent = nullptr);
    void SetCaption(const QString& caption, const QColor& color);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString caption_;
    QColor captionColor_;
};

// A button that drops down its menu below itself on a click, and on Enter, Space or F4 while
// it has the focus.
class MenuButton : public QToolButton {
    Q_OBJECT

public:
    explicit MenuButton(QWidget* parent = nullptr);

protected:
    void keyPressEvent(QKeyEvent* event) override;
};

// A button bound to an action, named and placed as the layout says: it shows the action's
// caption, follows its enabled state and takes the focus when clicked (so the field being
// edited is left, and reformatted, before the command runs). Command-bar buttons light up
// under the mouse (auto-raise); the settings panel's keep their frame.
QToolButton* MakeActionButton(QAction* action, QWidget* parent, const char* name,
                              const QRect& geometry, bool autoRaise = true);

}  // namespace kestova
