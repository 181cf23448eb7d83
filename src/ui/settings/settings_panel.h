// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <optional>

#include <QFrame>

class QAction;

namespace kestova {

class KeyPressEdit;

// The settings panel `setdlg`: a panel inside the main window for editing the ratio list as
// one line of text. The owner decides what its OK and Cancel actions do; the panel makes them
// the answer to Enter and Esc anywhere in its window while it is shown.
class SettingsPanel : public QFrame {
    Q_OBJECT

public:
    static constexpr int kWidth = 361;
    static constexpr int kHeight = 137;

    SettingsPanel(QAction* okAction, QAction* cancelAction, QWidget* parent);
    ~SettingsPanel() override;

    // Makes the panel's controls. The owner calls it before the first opening, so that the
    // main window's start-up does not pay for them; later calls do nothing.
    void BuildControls();
    bool HasControls() const { return editor_ != nullptr; }

    // Shows the panel at `position` in its window with `text` in the list editor, from its
    // start. The controls must have been built.
    void Open(const QString& text, QPoint position);
    // The list as edited.
    QString Text() const;
    // The list editor: the first stop of the panel's tab order.
    QWidget* FirstTabStop() const;

    // Where the panel opens in a window whose outer size is `outer`: centred, halves going
    // to the even neighbour.
    static QPoint CentredPosition(QSize outer);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    // The editor's typing filter: digits and the list's punctuation; anything else is dropped.
    static std::optional<QChar> FilterListCharacter(QChar key);

    QAction* okAction_;
    QAction* cancelAction_;
    KeyPressEdit* editor_ = nullptr;
};

}  // namespace kestova
