#include "hand_over.h"

#include <QDir>
#include <QProcess>
#include <QSaveFile>
#include <QTimer>

namespace {

// xdg-mime answers from files on disk; one that has not answered by then
// is taken to be stuck.
constexpr int QueryTimeoutMs = 10'000;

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

CopyDirectory::~CopyDirectory() = default; // QTemporaryDir removes the directory

CopyDirectory &CopyDirectory::ofThisRun()
{
    // A function-local static: its destructor runs when main returns and also
    // on std::exit, the two ways the program ends.
    static CopyDirectory directory;
    return directory;
}

QString CopyDirectory::write(QStringView label, QByteArrayView contents, QString *error)
{
    const auto fail = [error](const QString &reason) {
        if (error)
            *error = reason;
        return QString();
    };
    if (!isPlainFileName(label))
        return fail(QStringLiteral("the label \"%1\" is not a plain file name").arg(label));
    if (!m_directory) {
        // QTemporaryDir creates the directory with mkdtemp semantics: a
        // random name, created only if it did not exist, mode 0700.
        auto directory = std::make_unique<QTemporaryDir>();
        if (!directory->isValid())
            return fail(QStringLiteral("cannot create a private directory: %1")
                            .arg(directory->errorString()));
        m_directory = std::move(directory);
    }

    const QString path = m_directory->filePath(label.toString());
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return fail(QStringLiteral("cannot write %1: %2").arg(path, file.errorString()));
    if (file.write(contents.data(), contents.size()) != contents.size() || !file.commit())
        return fail(QStringLiteral("cannot write %1: %2").arg(path, file.errorString()));
    return path;
}

QString CopyDirectory::path() const
{
    return m_directory ? m_directory->path() : QString();
}

HandOver::HandOver(QObject *parent)
    : QObject(parent)
{
}

HandOver *HandOver::start(QStringView label, QByteArrayView contents, QObject *parent)
{
    auto *handOver = new HandOver(parent);
    QString error;
    handOver->m_path = CopyDirectory::ofThisRun().write(label, contents, &error);
    if (handOver->m_path.isEmpty()) {
        // Told from the event loop like every other outcome, so that the
        // caller can connect to finished() first.
        QMetaObject::invokeMethod(
            handOver, [handOver, error] { handOver->finish(Outcome::Failed, error); },
            Qt::QueuedConnection);
        return handOver;
    }
    // The same two questions xdg-open asks before it opens a file: the type
    // of the file, then the desktop's program for that type.
    handOver->askDesktop({QStringLiteral("query"), QStringLiteral("filetype"), handOver->m_path},
                         &HandOver::fileTypeKnown);
    return handOver;
}

void HandOver::askDesktop(const QStringList &query, void (HandOver::*answered)(const QString &))
{
    auto *process = new QProcess(this);
    auto *timeout = new QTimer(process);
    timeout->setSingleShot(true);
    connect(timeout, &QTimer::timeout, this, [this, process] {
        process->kill();
        process->waitForFinished();
        finish(Outcome::Failed, QStringLiteral("xdg-mime gave no answer"));
    });
    // Queued: QProcess may report a failed start from inside start(), before
    // the caller of HandOver::start() has connected to finished().
    connect(
        process, &QProcess::errorOccurred, this,
        [this](QProcess::ProcessError processError) {
            // Without xdg-utils there is nothing that could open the file.
            if (processError == QProcess::FailedToStart)
                finish(Outcome::NoProgram, QStringLiteral("xdg-mime could not be started"));
        },
        Qt::QueuedConnection);
    connect(process, &QProcess::finished, this, [this, process, timeout, answered] {
        timeout->stop();
        if (m_finished)
            return;
        const QString output = QString::fromLocal8Bit(process->readAllStandardOutput());
        process->deleteLater();
        (this->*answered)(output.section(u'\n', 0, 0).trimmed());
    });
    process->start(QStringLiteral("xdg-mime"), query, QIODevice::ReadOnly);
    timeout->start(QueryTimeoutMs);
}

void HandOver::fileTypeKnown(const QString &type)
{
    // "audio/x-wav; charset=binary" from some probes: the type alone counts.
    const QString mimeType = type.section(u';', 0, 0).trimmed();
    if (mimeType.isEmpty()) {
        finish(Outcome::NoProgram, QStringLiteral("the desktop knows no type for %1").arg(m_path));
        return;
    }
    askDesktop({QStringLiteral("query"), QStringLiteral("default"), mimeType},
               &HandOver::programKnown);
}

void HandOver::programKnown(const QString &desktopEntry)
{
    if (desktopEntry.isEmpty()) {
        finish(Outcome::NoProgram, QStringLiteral("the desktop has no program for %1").arg(m_path));
        return;
    }
    // Detached: the program runs on when this one ends. The path goes as an
    // argument of its own, no shell reads it; being absolute, it cannot be
    // taken for an option.
    if (!QProcess::startDetached(QStringLiteral("xdg-open"), {m_path})) {
        finish(Outcome::Failed, QStringLiteral("xdg-open could not be started"));
        return;
    }
    finish(Outcome::Started);
}

void HandOver::finish(Outcome outcome, const QString &error)
{
    if (m_finished)
        return;
    m_finished = true;
    emit finished(outcome, error);
    deleteLater();
}
