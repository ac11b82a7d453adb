#pragma once

#include <QString>

// What screen readers say of the window and of the controls whose stored
// layout gives them nothing to read: the nine answer lines and the recording.
namespace LervAccessibleTexts {

inline const QString WindowDescription = QStringLiteral(
        "Französisches Diktat: die Aufnahme abspielen und jeden Satz in eine eigene Zeile schreiben. "
        "Ein richtig geschriebener Satz wird mit der Meldung bien bestätigt.");

inline QString lineName(int line)
{
    return QStringLiteral("Zeile %1").arg(line);
}

inline QString lineDescription(int line)
{
    return QStringLiteral("Satz %1 des Diktats").arg(line);
}

inline const QString RecordingName = QStringLiteral("Aufnahme Lerv6.wav");
inline const QString RecordingDescription =
        QStringLiteral("Spielt das Diktat ab, wie ein Doppelklick, die Eingabe- oder die Leertaste.");

} // namespace LervAccessibleTexts
