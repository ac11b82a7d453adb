#include "test_desktop.h"

#include <QDir>
#include <QFile>

namespace {

void writeFile(const QString &path, const QByteArray &contents)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(contents) != contents.size())
        qFatal("cannot write %s", qPrintable(path));
}

} // namespace

TestDesktop::TestDesktop()
{
    if (!m_home.isValid())
        qFatal("cannot create the test home");
    for (const char *directory : {"config", "data/applications", "system-data", "system-config",
                                  "runtime", "received"})
        QDir(m_home.path()).mkpath(QString::fromLatin1(directory));
    QFile::setPermissions(path("runtime"), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    // The file types come from the installed database; programs come from
    // this home alone, so the machine's own players play no part.
    if (!QFile::link(QStringLiteral("/usr/share/mime"), path("system-data/mime")))
        qFatal("cannot link the MIME database");

    // The player records what it is handed: a copy of the file as it was when
    // called, then one log line. The line comes last, so a file named in the
    // log is complete.
    writeFile(path("player"), QStringLiteral("#!/bin/sh\n"
                                             "copy=\"%1/received-$$.wav\"\n"
                                             "cp -- \"$1\" \"$copy\" || exit 1\n"
                                             "printf '%s\\t%s\\n' \"$copy\" \"$1\" >> \"%1/log\"\n")
                                  .arg(path("received"))
                                  .toUtf8());
    QFile::setPermissions(path("player"), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);

    qputenv("HOME", m_home.path().toLocal8Bit());
    qputenv("XDG_CONFIG_HOME", path("config").toLocal8Bit());
    qputenv("XDG_CONFIG_DIRS", path("system-config").toLocal8Bit());
    qputenv("XDG_DATA_HOME", path("data").toLocal8Bit());
    qputenv("XDG_DATA_DIRS", path("system-data").toLocal8Bit());
    qputenv("XDG_RUNTIME_DIR", path("runtime").toLocal8Bit());
    // xdg-open's generic mode, and none of its fall-backs: it opens files
    // through xdg-mime only when it believes a display is there, and it
    // tries the web browsers named in BROWSER when all else fails.
    qputenv("XDG_CURRENT_DESKTOP", "X-Generic");
    for (const char *name : {"KDE_FULL_SESSION", "GNOME_DESKTOP_SESSION_ID", "MATE_DESKTOP_SESSION_ID",
                             "DESKTOP_SESSION", "XDG_MENU_PREFIX"})
        qunsetenv(name);
    if (qEnvironmentVariableIsEmpty("DISPLAY") && qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY"))
        qputenv("DISPLAY", ":0");
    qputenv("BROWSER", "false");
}

void TestDesktop::setWavePlayer(bool present)
{
    const QString entry = path("data/applications/lerv-test-player.desktop");
    const QString defaults = path("config/mimeapps.list");
    if (!present) {
        QFile::remove(entry);
        QFile::remove(defaults);
        return;
    }
    writeFile(entry, QStringLiteral("[Desktop Entry]\n"
                                    "Type=Application\n"
                                    "Name=Test player\n"
                                    "Exec=%1 %f\n"
                                    "MimeType=audio/x-wav;audio/wav;\n")
                         .arg(path("player"))
                         .toUtf8());
    writeFile(defaults, "[Default Applications]\n"
                        "audio/x-wav=lerv-test-player.desktop\n"
                        "audio/wav=lerv-test-player.desktop\n");
}

int TestDesktop::receivedCount() const
{
    return int(logLines().size());
}

void TestDesktop::clearReceived()
{
    QFile::remove(path("received/log"));
}

QByteArray TestDesktop::received(int index) const
{
    const QStringList lines = logLines();
    if (index < 0 || index >= lines.size())
        return {};
    QFile file(lines.at(index).section(u'\t', 0, 0));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QStringList TestDesktop::receivedPaths() const
{
    QStringList paths;
    for (const QString &line : logLines())
        paths.append(line.section(u'\t', 1));
    return paths;
}

QString TestDesktop::path(const QString &relative) const
{
    return m_home.filePath(relative);
}

QStringList TestDesktop::logLines() const
{
    QFile log(path("received/log"));
    if (!log.open(QIODevice::ReadOnly))
        return {};
    return QString::fromLocal8Bit(log.readAll()).split(u'\n', Qt::SkipEmptyParts);
}
