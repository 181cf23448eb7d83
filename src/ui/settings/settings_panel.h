#pragma once

#include <QFrame>
#include <QLabel>

class QAction;
class QToolButton;

namespace kestova {

class KeyPressEdit;

// The title strip's caption: pressing a mouse button on it drags the whole panel, which
// follows the mouse inside its parent window until the button is released.
class TitlePane : public QLabel {
    Q_OBJECT

public:
    TitlePane(const QString& caption, QWidget* panel, QWidget* parent);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    QWidget* panel_;
    bool dragging_ = false;
    QPoint grabOffset_;  // the press point, relative to the panel
};

// The settings panel `setdlg`: a panel inside the main window for editing the ratio list as
// one line of text. It only lays out its controls; the main window owns what they do.
class SettingsPanel : public QFrame {
    Q_OBJECT

public:
    static constexpr int kWidth = 361;
    static constexpr int kHeight = 137;

    SettingsPanel(QAction* doset, QAction* closesetting, QWidget* parent);

    // The controls are made when the panel is first needed, not with the main window.
    KeyPressEdit* Editor() { return Built().paredit_; }
    QToolButton* OkButton() { return Built().ok_; }
    QToolButton* CancelButton() { return Built().cancel_; }
    TitlePane* Title() { return Built().pane_; }
    void setVisible(bool visible) override;

    // Where the panel opens in a window whose outer size is `outer`: centred, halves going
    // to the even neighbour.
    static QPoint CentredPosition(QSize outer);

signals:
    // The controls now exist: the owner connects what they do.
    void built();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    SettingsPanel& Built();

    QAction* doset_;
    QAction* closesetting_;
    KeyPressEdit* paredit_ = nullptr;
    QToolButton* ok_ = nullptr;
    QToolButton* cancel_ = nullptr;
    TitlePane* pane_ = nullptr;
};

}  // namespace kestova
