// GIO first: GLib names struct members "signals", a word Qt's headers define.
#include <gio/gio.h>

#include "test_desktop.h"

#include <QDir>
#include <QFile>
#include <QTest>
#include <csignal>
#include <linux/capability.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace {

// Opening with WriteOnly truncates any earlier contents, so setWavePlayer can rewrite an entry in
// place. Any open failure or short write ends the whole test run through qFatal, so setup never
// goes on with a half-written file.
void writeFile(const QString &path, const QByteArray &contents)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(contents) != contents.size())
        qFatal("cannot write %s", qPrintable(path));
}

void writeScript(const QString &path, const QString &text)
{
    writeFile(path, text.toUtf8());
    // Mode 0700: the owner may execute it, so the Exec line of a desktop entry can run it. Group
    // and others get nothing.
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

// The id of GIO's program for WAVE files in this process, empty for none.
QString gioWavePlayer()
{
    // FALSE asks for any default program, including ones that cannot take URIs. GIO returns a new
    // reference or null, so the reference is dropped once its id is copied.
    GAppInfo *program = g_app_info_get_default_for_type("audio/x-wav", FALSE);
    if (!program)
        return {};
    const QString id = QString::fromUtf8(g_app_info_get_id(program));
    g_object_unref(program);
    return id;
}

} // namespace

TestDesktop::TestDesktop()
{
    // QTemporaryDir made its directory when m_home was constructed, so a failure shows up here.
    // The directory is removed again when the object ends.
    if (!m_home.isValid())
        qFatal("cannot create the test home");
    for (const char *directory : {"config", "data/applications", "system-data", "system-config",
                                  "runtime", "received"})
        QDir(m_home.path()).mkpath(QString::fromLatin1(directory));
    // The runtime directory is owner-only (0700), as a session runtime directory is.
    QFile::setPermissions(path("runtime"), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    // The file types come from the installed database; programs come from
    // this home alone, so the machine's own players play no part.
    if (!QFile::link(QStringLiteral("/usr/share/mime"), path("system-data/mime")))
        qFatal("cannot link the MIME database");

    // The players record what they are handed: a copy of the file as it was
    // when called, then one log line. The line comes last, so a file named in
    // the log is complete.
    const QString record = QStringLiteral("copy=\"%1/received-$$.wav\"\n"
                                          "cp -- \"$1\" \"$copy\" || exit 1\n"
                                          "printf '%s\\t%s\\n' \"$copy\" \"$1\" >> \"%1/log\"\n")
                               .arg(path("received"));
    writeScript(path("player"), QStringLiteral("#!/bin/sh\n") + record);
    // The lingering script appends its own pid before it records. It then uses exec, which keeps
    // the same pid for sleep, so killPlayers reaches the process that still runs. Each call copies
    // to received-<pid>.wav, so two calls never share a copy.
    writeScript(path("lingering-player"), QStringLiteral("#!/bin/sh\necho $$ >> \"%1\"\n%2exec sleep 600\n")
                                              .arg(path("received/pids"), record));
    // The file is executable, but its interpreter line names a path that does not exist, so
    // executing it fails.
    writeScript(path("broken-player"), QStringLiteral("#!/nonexistent/interpreter\n"));

    // These settings only take effect if they come before GIO or Qt first reads the environment.
    // XDG_DATA_DIRS names only system-data, which holds nothing but the MIME link, so no installed
    // desktop entry is found.
    qputenv("HOME", m_home.path().toLocal8Bit());
    qputenv("XDG_CONFIG_HOME", path("config").toLocal8Bit());
    qputenv("XDG_CONFIG_DIRS", path("system-config").toLocal8Bit());
    qputenv("XDG_DATA_HOME", path("data").toLocal8Bit());
    qputenv("XDG_DATA_DIRS", path("system-data").toLocal8Bit());
    qputenv("XDG_RUNTIME_DIR", path("runtime").toLocal8Bit());
    // No desktop's own mimeapps.list is read.
    qunsetenv("XDG_CURRENT_DESKTOP");
}

TestDesktop::~TestDesktop()
{
    killPlayers();
}

// Each entry that is not the chosen one is deleted. The chosen one gets its desktop file and
// mimeapps.list. For Player::None nothing matches, wanted stays empty and mimeapps.list is
// removed. Example: Lingering deletes the two other entries and writes
// lerv-lingering-player.desktop with Exec=<home>/lingering-player %f.
void TestDesktop::setWavePlayer(Player player)
{
    static const struct {
        Player player;
        const char *id;
        const char *script;
    } entries[] = {
        {Player::Recording, "lerv-test-player.desktop", "player"},
        {Player::Lingering, "lerv-lingering-player.desktop", "lingering-player"},
        {Player::Broken, "lerv-broken-player.desktop", "broken-player"},
    };
    const QString defaults = path("config/mimeapps.list");
    QString wanted;
    for (const auto &entry : entries) {
        const QString file = path(QStringLiteral("data/applications/") + QLatin1StringView(entry.id));
        if (entry.player != player) {
            QFile::remove(file);
            continue;
        }
        wanted = QLatin1StringView(entry.id);
        writeFile(file, QStringLiteral("[Desktop Entry]\n"
                                       "Type=Application\n"
                                       "Name=Test player\n"
                                       "Exec=%1 %f\n"
                                       "MimeType=audio/x-wav;audio/wav;\n")
                            .arg(path(QLatin1StringView(entry.script)))
                            .toUtf8());
        writeFile(defaults, QStringLiteral("[Default Applications]\n"
                                           "audio/x-wav=%1\n"
                                           "audio/wav=%1\n")
                                .arg(wanted)
                                .toUtf8());
    }
    if (wanted.isEmpty())
        QFile::remove(defaults);
    // Polls for up to 20 s until GIO reports the wanted id. For None, wanted is empty and
    // gioWavePlayer also returns empty when there is no program.
    if (!QTest::qWaitFor([&] { return gioWavePlayer() == wanted; }, 20'000))
        qFatal("GIO does not see the test player %s", qPrintable(wanted));
}

QString TestDesktop::runtimeDirectory() const
{
    return path(QStringLiteral("runtime"));
}

int TestDesktop::receivedCount() const
{
    return int(logLines().size());
}

void TestDesktop::clearReceived()
{
    // Only the log is removed. Copies keep their per-pid names in received/, so old copies never
    // clash with new ones.
    QFile::remove(path("received/log"));
}

QByteArray TestDesktop::received(int index) const
{
    const QStringList lines = logLines();
    // An out-of-range index gives an empty array, and so does a copy that cannot be opened.
    if (index < 0 || index >= lines.size())
        return {};
    // Field 0 of a log line is the script's copy; field 1 is the path the player was handed.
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

void TestDesktop::killPlayers()
{
    QFile pids(path("received/pids"));
    if (!pids.open(QIODevice::ReadOnly))
        return;
    // Lines are pids, one per started lingering player. Empty pieces come from the trailing
    // newline.
    for (const QByteArray &pid : pids.readAll().split('\n')) {
        if (!pid.isEmpty())
            ::kill(pid.toInt(), SIGKILL);
    }
    // The file is removed so that a later call does not signal the same pid numbers again.
    pids.remove();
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
    // SkipEmptyParts drops the empty piece after the last newline. A missing log gives an empty
    // list, so receivedCount is 0.
    return QString::fromLocal8Bit(log.readAll()).split(u'\n', Qt::SkipEmptyParts);
}

ReadOnlyDirectory::ReadOnlyDirectory(const QString &path)
    : m_path(path)
{
    // Mode 0500 applies in every case. The capability part below only runs for root, whom file
    // modes alone would not stop.
    QFile::setPermissions(path, QFile::ReadOwner | QFile::ExeOwner);
    if (::geteuid() != 0)
        return;
    // Version 3 with pid 0 addresses the calling thread. It uses two data words, each covering 32
    // capabilities.
    __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
    __user_cap_data_struct data[2]{};
    if (::syscall(SYS_capget, &header, data) != 0)
        qFatal("capget failed");
    m_effective[0] = data[0].effective;
    m_effective[1] = data[1].effective;
    // The three capabilities all lie below 32, so only word 0 changes. Only the effective set is
    // lowered; permitted stays as it was, which lets the destructor raise them again.
    data[0].effective &= ~((1u << CAP_DAC_OVERRIDE) | (1u << CAP_DAC_READ_SEARCH) | (1u << CAP_FOWNER));
    if (::syscall(SYS_capset, &header, data) != 0)
        qFatal("capset failed");
    m_capabilitiesDropped = true;
}

ReadOnlyDirectory::~ReadOnlyDirectory()
{
    if (m_capabilitiesDropped) {
        __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
        __user_cap_data_struct data[2]{};
        ::syscall(SYS_capget, &header, data);
        // Puts back the effective words saved by the constructor. The other sets are taken as
        // capget reports them now.
        data[0].effective = m_effective[0];
        data[1].effective = m_effective[1];
        if (::syscall(SYS_capset, &header, data) != 0)
            qFatal("capset failed");
    }
    // Mode 0700, whether or not capabilities were dropped.
    QFile::setPermissions(m_path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}
