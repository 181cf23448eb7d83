// SPDX-License-Identifier: GPL-3.0-or-later
#include "about_window.h"

#include <iterator>

#include <QPixmap>
#include <QPushButton>
#include <QTextBlockFormat>
#include <QTextCursor>
#include <QTextEdit>
#include <QUrl>

#include "captioned_box.h"
#include "clickable_label.h"
#include "contact.h"
#include "fonts.h"
#include "light_palette.h"
#include "object_names.h"
#include "prompter.h"
#include "shell.h"
#include "version.h"

namespace kestova {
namespace {

// Lays out the About window at fixed pixel positions and sends its links to the desktop.
// BuildContent makes the labels and links under object names, and the tab order at its end finds
// the links again by those names, so it must come after them. A click runs a small slot that picks
// an address and calls Open, which asks the shell and reports a refusal through the prompter.
QFont SongFont(int pixels, bool bold = false) {
    return UiFont(QStringLiteral("宋体"), pixels, bold);
}

// The label is sized only after its text and font are set, since adjustSize measures with both.
// `left` and `top` fix its corner: a longer text grows to the right and does not move its
// neighbours.
template <typename Label = QLabel>
Label* AddLabel(QWidget* parent, const char* name, const QString& text, int left, int top,
                int pixels, bool bold = false) {
    auto* label = new Label(text, parent);
    label->setObjectName(QLatin1String(name));
    label->setFont(SongFont(pixels, bold));
    label->move(left, top);
    label->adjustSize();
    return label;
}

ClickableLabel* AddLink(QWidget* parent, const char* name, const QString& text, int left, int top,
                        int pixels) {
    auto* link = AddLabel<ClickableLabel>(parent, name, text, left, top, pixels);
    QFont font = link->font();
    font.setUnderline(true);
    link->setFont(font);
    // Blue as designed, lighter where the desktop's window colour is dark.
    QPalette palette = link->palette();
    palette.setColor(QPalette::WindowText,
                     ReadableOn(Qt::blue, parent->palette().color(QPalette::Window)));
    link->setPalette(palette);
    link->setCursor(Qt::PointingHandCursor);
    // Gives the link a focus policy; without one, keyPressEvent would pass Enter and Space on to
    // QLabel.
    link->MakeKeyboardLink();
    link->adjustSize();
    return link;
}

}  // namespace

// Both references are kept, so the shell and the prompter must outlive the window. The children
// are not made here but in BuildContent.
AboutWindow::AboutWindow(Shell& shell, Prompter& prompter)
    : InfoWindow(names::kAboutWindow, QStringLiteral("关于"), {408, 374}, SongFont(11)),
      shell_(shell),
      prompter_(prompter) {}

void AboutWindow::BuildContent() {
    auto* image = new ClickableLabel(this);
    image->setObjectName(QLatin1String(names::kAboutIcon));
    image->setPixmap(QPixmap(QStringLiteral(":/kestova/icon.png")));
    image->setGeometry(16, 16, 65, 65);
    image->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    // Mouse only: the icon gets no keyboard focus, and the blog link further down opens the same
    // page.
    connect(image, &ClickableLabel::clicked, this, &AboutWindow::OpenBlog);

    AddLabel(this, names::kAboutProduct, QStringLiteral("Kestova"), 104, 16, 32, true);
    AddLabel(this, names::kAboutMaker,
             QStringLiteral("produced by ") + QString::fromUtf8(contact::kMakerName), 112, 56, 16);
    AddLabel(this, names::kAboutVersion, QStringLiteral("版本") + QString::fromLatin1(kVersion),
             120, 80, 16);
    // The brackets are labels of their own, so only the words between them are a link. A 16 px
    // bracket at 184 ends at 200, and the link's four 16 px characters end at 264, where the
    // closing one starts.
    AddLabel(this, names::kAboutUpdateOpen, QStringLiteral("（"), 184, 80, 16);
    connect(AddLink(this, names::kAboutUpdateLink, QStringLiteral("查看更新"), 200, 80, 16),
            &ClickableLabel::clicked, this, &AboutWindow::OpenUpdatePage);
    AddLabel(this, names::kAboutUpdateClose, QStringLiteral("）"), 264, 80, 16);
    AddLabel(this, names::kAboutMessagingCaption, QStringLiteral("QQ号:"), 88, 104, 15);
    connect(AddLink(this, names::kAboutMessagingLink, QString::fromUtf8(contact::kMessagingNumber),
                    136, 104, 15),
            &ClickableLabel::clicked, this, &AboutWindow::OpenMessaging);
    AddLabel(this, names::kAboutCity, QString::fromUtf8(contact::kMakerCity), 216, 104, 15);
    AddLabel(this, names::kAboutMailCaption, QStringLiteral("邮箱:"), 90, 128, 15);
    connect(AddLink(this, names::kAboutMailLink, QString::fromUtf8(contact::kEmail), 136, 128, 15),
            &ClickableLabel::clicked, this, &AboutWindow::WriteMail);
    AddLabel(this, names::kAboutBlogCaption, QStringLiteral("博客:"), 90, 152, 15);
    connect(AddLink(this, names::kAboutBlogLink, QString::fromUtf8(contact::kBlog), 136, 152, 15),
            &ClickableLabel::clicked, this, &AboutWindow::OpenBlog);

    // The note starts 15 px into the box: the caption fits in the strip above it.
    auto* group = new CaptionedBox(QStringLiteral("关于我"), 15, this);
    group->setObjectName(QLatin1String(names::kAboutNoteBox));
    group->setFont(SongFont(13));
    group->setGeometry(40, 168, 329, 161);
    auto* memo = new QTextEdit(group);
    memo->setAcceptRichText(false);
    memo->setObjectName(QLatin1String(names::kAboutNote));
    // The top equals the 15 handed to CaptionedBox. That leaves 2 px at the left, at the right
    // (329 - 2 - 325) and at the bottom (161 - 15 - 144), where the box draws its frame.
    memo->setGeometry(2, 15, 325, 144);
    memo->setPlainText(QString::fromUtf8(contact::kMakerNote));
    // Nine lines in a box of 144 px: CJK faces carry more leading than the 13 px design
    // allows, so every line gets the designed height.
    QTextCursor cursor(memo->document());
    // Selects the whole text, so that the format reaches every line; this has to follow
    // setPlainText, which replaces the document's content.
    cursor.select(QTextCursor::Document);
    QTextBlockFormat lines;
    // Nine lines of 15 px take 135 of the 144 px. With both scroll bars off, a longer note or a
    // wrapped line could run out of view.
    lines.setLineHeight(15, QTextBlockFormat::FixedHeight);
    cursor.mergeBlockFormat(lines);
    memo->setLineWrapMode(QTextEdit::WidgetWidth);
    memo->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    memo->setTabChangesFocus(true);  // Tab leaves the note for 确定, as in any dialog
    memo->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);

    auto* ok = new QPushButton(QStringLiteral("确定"), this);
    ok->setObjectName(QLatin1String(names::kAboutOk));
    ok->setFont(SongFont(16));
    ok->setGeometry(136, 336, 89, 33);
    ok->setAutoDefault(true);  // Enter on the focused button presses it, as Space does
    connect(ok, &QPushButton::clicked, this, &QWidget::close);

    // 确定, the links from top to bottom, the note, and round again.
    QWidget* const order[] = {ok,
                              findChild<QWidget*>(QLatin1String(names::kAboutUpdateLink)),
                              findChild<QWidget*>(QLatin1String(names::kAboutMessagingLink)),
                              findChild<QWidget*>(QLatin1String(names::kAboutMailLink)),
                              findChild<QWidget*>(QLatin1String(names::kAboutBlogLink)),
                              memo};
    // Each call puts one widget behind the one before it, so the pairs are linked from front to
    // back: 确定 to the update link first, the blog link to the note last.
    for (size_t i = 1; i < std::size(order); ++i) {
        setTabOrder(order[i - 1], order[i]);
    }
    ok->setFocus();
}

void AboutWindow::Open(const QString& url, QWidget* parent) {
    if (!shell_.OpenUrl(url, parent)) {
        prompter_.ShowMessage(QStringLiteral("没有可以打开“%1”的程序。").arg(url));
    }
}

void AboutWindow::OpenBlog() {
    Open(QString::fromUtf8(contact::kBlog), this);
}

void AboutWindow::WriteMail() {
    // The mail program is handed the application, not this window.
    Open(QStringLiteral("mailto:") + QString::fromUtf8(contact::kEmail), nullptr);
}

void AboutWindow::OpenMessaging() {
    Open(MessagingAddress(), this);
}

void AboutWindow::OpenUpdatePage() {
    Open(QString::fromUtf8(contact::kUpdatePage), this);
}

// QUrl takes the blog's address apart so that only its host and path follow `Site=`: the scheme is
// dropped, and the path /blog stays.
QString AboutWindow::MessagingAddress() {
    const QUrl blog(QString::fromUtf8(contact::kBlog));
    return QStringLiteral("tencent://message/?Menu=yes&uin=") +
           QString::fromUtf8(contact::kMessagingNumber) + QStringLiteral("&Site=") + blog.host() +
           blog.path();
}

}  // namespace kestova
