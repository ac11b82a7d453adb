#include "run_time.h"

#include "copy_directory.h"
#include "end_signals.h"
#include "program_icon.h"

#include <QApplication>
#include <QFont>
#include <QScreen>
#include <cstdlib>

void setUpRunTime(const ProgramDescription &program)
{
    QCoreApplication::setApplicationName(program.title.toString());
    QCoreApplication::setApplicationVersion(program.version.toString());
    // Qt runs with no screen only while none is connected; then any image will do.
    const QScreen *screen = QGuiApplication::primaryScreen();
    QApplication::setWindowIcon(programIcon(screen ? screen->depth() : 32));
    // The stored layout names the Windows face; this sans face, installed with
    // the program's dependencies, has close metrics.
    QFont::insertSubstitution(QStringLiteral("MS Sans Serif"), QStringLiteral("Liberation Sans"));
    // Controls without a font of their own use the face and size the layout's
    // places were made for: the captions then fit their buttons.
    QApplication::setFont(QFont(QStringLiteral("MS Sans Serif"), 8));
    // Copies handed over by runs that were killed go now; a signal ends this
    // run the way closing its window does, so its own copy goes with it.
    CopyDirectory::removeLeftOvers();
    endOnSignals();
}

void EndProgram()
{
    std::exit(0);
}
