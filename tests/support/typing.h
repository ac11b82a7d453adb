#pragma once

#include <QtTest>

// Types text key by key, as a keyboard with the accented letters would:
// QTest::keyClicks only knows ASCII.
inline void typeText(QWidget *widget, QStringView text)
{
    for (QChar c : text) {
        if (c.unicode() < 0x80) {
            QTest::keyClick(widget, char(c.unicode()));
        } else {
            const auto key = Qt::Key(c.toUpper().unicode());
            QTest::sendKeyEvent(QTest::Press, widget, key, QString(c), Qt::NoModifier);
            QTest::sendKeyEvent(QTest::Release, widget, key, QString(c), Qt::NoModifier);
        }
    }
}
