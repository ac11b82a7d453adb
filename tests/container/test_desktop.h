#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

// A desktop of the test's own in a temporary home. It sets the process
// environment so that xdg-open and xdg-mime, and whatever this process starts,
// see only this home: xdg-open runs in its generic mode and, while a player is
// set, opens WAVE files with a recording script instead of a sound player.
// Create it before the application object, so that nothing has read the
// environment yet.
class TestDesktop
{
public:
    TestDesktop();

    // Sets or removes the program for audio/x-wav and audio/wav: a desktop
    // entry and its line in mimeapps.list.
    void setWavePlayer(bool present);

    // The files the script was handed, in the order it received them, each
    // as the bytes it found there when it was called.
    int receivedCount() const;
    void clearReceived();
    QByteArray received(int index) const;
    QStringList receivedPaths() const;

private:
    QString path(const QString &relative) const;
    QStringList logLines() const;

    QTemporaryDir m_home;
};
