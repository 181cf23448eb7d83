#pragma once

#include <QLabel>
#include <QWidget>

class QPushButton;

namespace kestova {

class Shell;

// A label that reports a click: the About window's links and its icon.
class ClickableLabel : public QLabel {
    Q_OBJECT

public:
    using QLabel::QLabel;

signals:
    void clicked();

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;
};

// The About window: the product, its version, the maker and the maker's links. Closing it
// only hides it.
class TForm5 : public QWidget {
    Q_OBJECT

public:
    explicit TForm5(Shell& shell, QWidget* parent = nullptr);

    void Button1Click();
    void Image1Click();
    void Label9Click();
    void Label8Click();
    void Label7Click();
    void Label11Click();

    // The messaging link: the number and the blog's host and path.
    static QString MessagingAddress();

    // The content is built when the window is first shown, so that creating the window at
    // start-up costs next to nothing.
    void setVisible(bool visible) override;

private:
    void BuildContent();

    Shell& shell_;
    bool built_ = false;
};

}  // namespace kestova
