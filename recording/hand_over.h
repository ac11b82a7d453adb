#pragma once

#include "copy_directory.h"

#include <QByteArrayView>
#include <QObject>
#include <QString>
#include <QStringView>
#include <functional>

// How a hand-over went.
struct HandOverResult {
    enum class Outcome {
        Started,        // the program runs; what it then does is its affair
        NoProgram,      // the desktop has no program for the file's type
        CopyNotWritten, // the label was refused or the copy could not be written
        NotStarted,     // the desktop's program could not be started
    };

    Outcome outcome = Outcome::Started;
    QString program; // the program's name as the desktop shows it, once known
    QString error;   // what went wrong, for the log
};

// Hands a file to the program that the desktop associates with its type: the
// bytes are written as a copy named label into the directory, the type is
// told from the label's ending, and the program is found and started on the
// copy in this process (GIO, after the freedesktop MIME-apps and desktop-entry
// rules). Returns once the program's process runs; never waits for it.
//
// GIO starts the program through its launch helper, which reports a program
// that cannot be executed only by ending at once with its failure status.
// Given a context, the helper's process is watched until it ends, and
// notStarted is called from the event loop if it ended that way, as long as
// the context lives.
HandOverResult handOver(QStringView label, QByteArrayView contents,
                        CopyDirectory &directory = CopyDirectory::ofThisRun(), QObject *context = nullptr,
                        std::function<void(const HandOverResult &)> notStarted = {});
