/*
 * Builds the message for the first defect reported and ignores later ones, and makes control
 * characters in names readable.
 */
#include "defect.h"

void DefectReport::add(const QString &part, qint64 offset, const QString &what)
{
    if (m_message.isEmpty())
        m_message = QStringLiteral("Damaged recording object: %1 at byte %2: %3").arg(part).arg(offset).arg(what);
}

QString printableName(const QString &name)
{
    QString printable;
    for (const QChar c : name) {
        // Each code below 0x20 becomes a backslash followed by its decimal number, so code 1 shows
        // as "\1".
        if (c.unicode() < 0x20)
            printable += QLatin1Char('\\') + QString::number(c.unicode());
        else
            printable += c;
    }
    return printable;
}

void DefectReport::adopt(const QString &message)
{
    if (m_message.isEmpty())
        m_message = message;
}
