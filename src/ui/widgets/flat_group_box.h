// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QWidget>

namespace kestova {

// The command bar's frame: a flat grey group box with its caption at the top left.
class FlatGroupBox : public QWidget {
    Q_OBJECT

public:
    explicit FlatGroupBox(const QString& caption, QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString caption_;
};

}  // namespace kestova
