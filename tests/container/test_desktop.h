#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

// A desktop of the test's own in a temporary home. It sets the process
// environment so that the desktop's file-type associations (GIO in this
// process, and whatever this process starts) come from this home alone: its
// program for WAVE files is a script that records what it is handed. The
// runtime directory is in this home too. Create it before the application
// object, so that nothing has read the environment yet.
class TestDesktop
{
public:
    enum class Player {
        None,      // no program for WAVE files
        Recording, // records the file it is handed, then ends
        Lingering, // records it, then runs on until killed (killPlayers)
        Broken,    // an entry whose program cannot be executed
    };

    TestDesktop();
    ~TestDesktop();

    // Sets the program for audio/x-wav and audio/wav: a desktop entry and its
    // line in mimeapps.list; then waits until GIO in this process sees it
    // (GIO keeps what it read until its file monitors tell it of a change).
    void setWavePlayer(Player player);

    QString runtimeDirectory() const;

    // The files the script was handed, in the order it received them, each
    // as the bytes it found there when it was called.
    int receivedCount() const;
    void clearReceived();
    QByteArray received(int index) const;
    QStringList receivedPaths() const;

    // Ends lingering players.
    void killPlayers();

private:
    QString path(const QString &relative) const;
    QStringList logLines() const;

    QTemporaryDir m_home;
};

// While it lives, the directory cannot be written to: its mode is 0500 and,
// when the test runs as root, this thread does without the capabilities that
// override file modes.
class ReadOnlyDirectory
{
public:
    explicit ReadOnlyDirectory(const QString &path);
    ~ReadOnlyDirectory();
    ReadOnlyDirectory(const ReadOnlyDirectory &) = delete;
    ReadOnlyDirectory &operator=(const ReadOnlyDirectory &) = delete;

private:
    QString m_path;
    bool m_capabilitiesDropped = false;
    unsigned m_effective[2] = {};
};
