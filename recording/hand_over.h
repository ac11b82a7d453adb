#pragma once

#include <QByteArrayView>
#include <QObject>
#include <QString>
#include <QStringView>
#include <QTemporaryDir>
#include <memory>

// True when the label can stand as the name of a file inside a directory: not
// empty, not "." or "..", no "/" and no control characters.
bool isPlainFileName(QStringView label);

// The private directory of a run for the copies handed over: created on first
// use under an unpredictable name, open to its owner alone (0700), and removed
// with what it holds when the object ends.
class CopyDirectory
{
public:
    CopyDirectory();
    ~CopyDirectory();
    CopyDirectory(const CopyDirectory &) = delete;
    CopyDirectory &operator=(const CopyDirectory &) = delete;

    // The one of this process. It lives until the program ends and is removed
    // then, also when the program ends through std::exit.
    static CopyDirectory &ofThisRun();

    // Writes the bytes to the file named label and returns its path, or an
    // empty path with the reason in error. An earlier copy is replaced in one
    // step, so a program still reading it keeps the whole earlier file.
    QString write(QStringView label, QByteArrayView contents, QString *error = nullptr);

    // Empty until the directory is created.
    QString path() const;

private:
    std::unique_ptr<QTemporaryDir> m_directory;
};

// One hand-over of a file to the program that the desktop associates with the
// file's type. start() writes the copy into the run's directory and returns at
// once; the desktop is then asked in the background (xdg-mime) whether it has
// a program for the copy's type, and if so the copy is opened with xdg-open,
// started detached and not waited for. finished() tells how it went, always
// from the event loop, after which the object deletes itself.
class HandOver : public QObject
{
    Q_OBJECT

public:
    enum class Outcome {
        Started,   // xdg-open runs; what the program then does is its affair
        NoProgram, // the desktop has no program for the file's type
        Failed,    // the label or the copy was refused, or xdg-open did not start
    };
    Q_ENUM(Outcome)

    static HandOver *start(QStringView label, QByteArrayView contents, QObject *parent);

signals:
    void finished(HandOver::Outcome outcome, const QString &error);

private:
    explicit HandOver(QObject *parent);

    void askDesktop(const QStringList &query, void (HandOver::*answered)(const QString &));
    void fileTypeKnown(const QString &type);
    void programKnown(const QString &desktopEntry);
    void finish(Outcome outcome, const QString &error = {});

    QString m_path;
    bool m_finished = false;
};
