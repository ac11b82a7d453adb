#include "copy_directory.h"

#include <QDir>
#include <QFileInfo>
#include <QSaveFile>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr char NamePrefix[] = "Lerv4a-";
constexpr char LockName[] = ".lock";

QString systemError()
{
    return QString::fromLocal8Bit(std::strerror(errno));
}

// A usable base directory named by an environment variable: absolute (a
// relative one would be the working directory's) and a directory, never "/".
QString baseDirectory(const char *variable, const QString &fallback = {})
{
    QString path = qEnvironmentVariable(variable);
    if (path.isEmpty())
        path = fallback;
    const QFileInfo info(path);
    if (path.isEmpty() || !QDir::isAbsolutePath(path) || !info.isDir() || QDir(path).isRoot())
        return {};
    return QDir::cleanPath(path);
}

QString runtimeDirectory()
{
    return baseDirectory("XDG_RUNTIME_DIR");
}

QString temporaryDirectory()
{
    return baseDirectory("TMPDIR", QStringLiteral("/tmp"));
}

// Removes the directory when no live run and no running program holds its
// lock. The exclusive lock taken first keeps a run that is still setting the
// directory up from taking it at the same time (see CopyDirectory::make).
void removeIfUnused(const QString &directory)
{
    const QByteArray lockPath = QFile::encodeName(directory + u'/' + QLatin1StringView(LockName));
    const int lock = ::open(lockPath.constData(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (lock < 0) {
        // No lock file: a run that is just making it, or one that died before.
        // Only an empty directory goes.
        if (errno == ENOENT)
            ::rmdir(QFile::encodeName(directory).constData());
        return;
    }
    if (::flock(lock, LOCK_EX | LOCK_NB) == 0)
        QDir(directory).removeRecursively();
    ::close(lock);
}

} // namespace

bool isPlainFileName(QStringView label)
{
    if (label.isEmpty() || label == u"." || label == u"..")
        return false;
    for (QChar ch : label) {
        if (ch == u'/' || ch.category() == QChar::Other_Control)
            return false;
    }
    return true;
}

CopyDirectory::CopyDirectory() = default;

CopyDirectory::~CopyDirectory()
{
    if (m_path.isEmpty())
        return;
    ::close(m_lock);
    removeIfUnused(m_path);
}

CopyDirectory &CopyDirectory::ofThisRun()
{
    // A function-local static: its destructor runs when main returns and also
    // on std::exit, the two ways the program ends.
    static CopyDirectory directory;
    return directory;
}

void CopyDirectory::removeLeftOvers()
{
    const uint owner = ::geteuid();
    for (const QString &base : {runtimeDirectory(), temporaryDirectory()}) {
        if (base.isEmpty())
            continue;
        // Read with readdir: the name decides first, so only our own entries
        // are looked at further; the temporary folder may hold many.
        const QByteArray folder = QFile::encodeName(base);
        DIR *entries = ::opendir(folder.constData());
        if (!entries)
            continue;
        while (const dirent *entry = ::readdir(entries)) {
            if (std::strncmp(entry->d_name, NamePrefix, sizeof NamePrefix - 1) != 0)
                continue;
            const QByteArray path = folder + '/' + entry->d_name;
            struct stat status;
            if (::lstat(path.constData(), &status) == 0 && S_ISDIR(status.st_mode) && status.st_uid == owner)
                removeIfUnused(QFile::decodeName(path));
        }
        ::closedir(entries);
    }
}

bool CopyDirectory::make(QString *error)
{
    // The runtime directory when the session has one; the temporary directory
    // only when it has none.
    QString base = runtimeDirectory();
    if (base.isEmpty())
        base = temporaryDirectory();
    if (base.isEmpty()) {
        *error = QStringLiteral("neither XDG_RUNTIME_DIR nor TMPDIR names a directory");
        return false;
    }
    // A run that starts at this moment may take the new directory for a left
    // over one and remove it before its lock is taken; then the lock file
    // found afterwards is not the one locked, and another directory is made.
    for (int attempt = 0; attempt < 3; ++attempt) {
        QByteArray name = QFile::encodeName(base + u'/' + QLatin1StringView(NamePrefix)) + "XXXXXX";
        if (!::mkdtemp(name.data())) {
            *error = QStringLiteral("cannot make a directory in %1: %2").arg(base, systemError());
            return false;
        }
        const QByteArray lockPath = name + '/' + LockName;
        const int lock = ::open(lockPath.constData(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
        if (lock < 0 && errno != ENOENT) {
            *error = QStringLiteral("cannot make %1: %2").arg(QFile::decodeName(lockPath), systemError());
            ::rmdir(name.constData());
            return false;
        }
        struct stat locked {}, named {};
        if (lock >= 0 && ::flock(lock, LOCK_SH | LOCK_NB) == 0 && ::fstat(lock, &locked) == 0
            && ::stat(lockPath.constData(), &named) == 0 && locked.st_ino == named.st_ino
            && locked.st_dev == named.st_dev) {
            m_path = QFile::decodeName(name);
            m_lock = lock;
            return true;
        }
        if (lock >= 0)
            ::close(lock);
    }
    *error = QStringLiteral("cannot make a directory in %1: taken away again and again").arg(base);
    return false;
}

QString CopyDirectory::write(QStringView label, QByteArrayView contents, QString *error)
{
    QString reason;
    const auto fail = [error, &reason] {
        if (error)
            *error = reason;
        return QString();
    };
    if (!isPlainFileName(label)) {
        reason = QStringLiteral("the label \"%1\" is not a plain file name").arg(label);
        return fail();
    }
    // A directory removed from outside, as a cleaner of the temporary
    // directory may do, is made anew.
    if (!m_path.isEmpty() && !QFileInfo(m_path).isDir()) {
        ::close(m_lock);
        m_lock = -1;
        m_path.clear();
    }
    if (m_path.isEmpty() && !make(&reason))
        return fail();

    const QString path = m_path + u'/' + label.toString();
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)
        || file.write(contents.data(), contents.size()) != contents.size() || !file.commit()) {
        reason = QStringLiteral("cannot write %1: %2").arg(path, file.errorString());
        return fail();
    }
    return path;
}

QString CopyDirectory::path() const
{
    return m_path;
}

int CopyDirectory::lockForProgram() const
{
    if (m_path.isEmpty())
        return -1;
    const QByteArray lockPath = QFile::encodeName(m_path + u'/' + QLatin1StringView(LockName));
    const int lock = ::open(lockPath.constData(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (lock >= 0 && ::flock(lock, LOCK_SH | LOCK_NB) != 0) {
        ::close(lock);
        return -1;
    }
    return lock;
}
