// The program's own messages and the desktop playback service's notices.
#include "message.h"
#include "notice.h"

#include <QCoreApplication>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QGridLayout>
#include <QMessageBox>
#include <QSpacerItem>

namespace {

// The window manager sets a caption in its title bar beside the window's icon
// and its buttons; QMessageBox leaves too little room for them, so that a
// short message got no caption at all. Room for four squares as high as a
// title bar, taken as one and a half lines of the title font.
int widthForCaption(const QString &caption)
{
    const QFontMetrics title(QFontDatabase::systemFont(QFontDatabase::TitleFont));
    return title.horizontalAdvance(caption) + 4 * title.height() * 3 / 2;
}

// What the program's messages and the playback notices have in common: modal,
// plain text, one OK button, the default, and wide enough for the caption.
void setUp(QMessageBox &box, const QString &caption, QMessageBox::Icon icon, const QString &text)
{
    box.setWindowTitle(caption);
    box.setIcon(icon);
    box.setTextFormat(Qt::PlainText);
    box.setText(text);
    box.setStandardButtons(QMessageBox::Ok);
    box.setDefaultButton(QMessageBox::Ok);
    box.setWindowModality(Qt::ApplicationModal);
    // The box takes the width of its layout, this row included.
    if (auto *grid = qobject_cast<QGridLayout *>(box.layout()))
        grid->addItem(new QSpacerItem(widthForCaption(caption), 0, QSizePolicy::Fixed), grid->rowCount(), 0, 1,
                      grid->columnCount());
}

} // namespace

void ShowMessage(const QString &text)
{
    QMessageBox box;
    setUp(box, QCoreApplication::applicationName(), QMessageBox::NoIcon, text);
    box.exec();
}

void ShowPlaybackNotice(const QString &text)
{
    QMessageBox box;
    setUp(box, QCoreApplication::applicationName() + QStringLiteral(" – Wiedergabe"), QMessageBox::Warning, text);
    box.exec();
}
