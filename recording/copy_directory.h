#pragma once

#include <QByteArrayView>
#include <QString>
#include <QStringView>

// True when the label can stand as the name of a file inside a directory: not
// empty, not "." or "..", no "/" and no control characters.
bool isPlainFileName(QStringView label);

// The private directory of a run for the copies it hands over. It lies in the
// user's runtime directory ($XDG_RUNTIME_DIR: the user's own, emptied at
// logout), or in the temporary directory when there is no runtime directory;
// it is made on first use under an unpredictable name, open to its owner
// alone (0700).
//
// Each directory holds a lock file. The run that made it holds a shared lock
// on it for as long as it lives, and so does every program started on one of
// its copies (see lockForProgram()). A directory whose lock nobody holds
// belongs to no live run and no running program: whoever finds it removes it,
// this run when it ends and every later run when it starts.
class CopyDirectory
{
public:
    CopyDirectory();
    ~CopyDirectory();
    CopyDirectory(const CopyDirectory &) = delete;
    CopyDirectory &operator=(const CopyDirectory &) = delete;

    // The one of this process. It lives until the program ends and is removed
    // then, also when the program ends through std::exit, unless a program
    // started on one of its copies still runs.
    static CopyDirectory &ofThisRun();

    // Removes the directories of runs that ended and whose programs ended too,
    // from the runtime and the temporary directory. Live runs' are left alone.
    static void removeLeftOvers();

    // Writes the bytes to the file named label and returns its path, or an
    // empty path with the reason in error. An earlier copy is replaced in one
    // step, so a program still reading it keeps the whole earlier file. When
    // no directory could be made, or it was removed from outside, the next
    // write makes one anew.
    QString write(QStringView label, QByteArrayView contents, QString *error = nullptr);

    // Empty until the directory is made.
    QString path() const;

    // A new descriptor holding a shared lock on the directory, to be inherited
    // by a program started on a copy: the directory then stays as long as that
    // program runs, also after this run ended. The caller closes it once the
    // program has started. -1 when there is no directory.
    int lockForProgram() const;

private:
    bool make(QString *error);

    QString m_path;
    int m_lock = -1;
};
