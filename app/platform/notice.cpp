/*
 * Shows a notice of the playback service as a modal warning box that exec() keeps open until
 * dismissed.
 */
#include "notice.h"

#include <QCoreApplication>
#include <QMessageBox>

void ShowPlaybackNotice(const QString &text)
{
    QMessageBox box;
    box.setWindowTitle(QCoreApplication::applicationName() + QStringLiteral(" – Wiedergabe"));
    box.setIcon(QMessageBox::Warning);
    // Plain text: any markup in the notice shows as written.
    box.setTextFormat(Qt::PlainText);
    box.setText(text);
    box.setStandardButtons(QMessageBox::Ok);
    box.setDefaultButton(QMessageBox::Ok);
    box.setWindowModality(Qt::ApplicationModal);
    box.exec();
}
