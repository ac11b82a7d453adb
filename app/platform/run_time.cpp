#include "run_time.h"

#include "program_icon.h"

#include <QApplication>
#include <QFont>
#include <QScreen>
#include <cstdlib>

void setUpRunTime(const ProgramDescription &program)
{
    QCoreApplication::setApplicationName(program.title.toString());
    QCoreApplication::setApplicationVersion(program.version.toString());
    // The desktop matches the window to its menu entry by this name, for the
    // entry's icon and name in task bars and for start-up notification.
    QGuiApplication::setDesktopFileName(program.desktopId.toString());
    // Qt runs with no screen only while none is connected; then any image will do.
    const QScreen *screen = QGuiApplication::primaryScreen();
    QApplication::setWindowIcon(programIcon(screen ? screen->depth() : 32));
    // The stored layout names the Windows face; this sans face, installed with
    // the program's dependencies, has close metrics.
    QFont::insertSubstitution(QStringLiteral("MS Sans Serif"), QStringLiteral("Liberation Sans"));
    // Controls without a font of their own use the face and size the layout's
    // places were made for: the captions then fit their buttons.
    QApplication::setFont(QFont(QStringLiteral("MS Sans Serif"), 8));
}

void EndProgram()
{
    std::exit(0);
}
