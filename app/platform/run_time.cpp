#include "run_time.h"

#include "faces.h"
#include "program_icon.h"

#include <QApplication>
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
    Faces::install();
}

void EndProgram()
{
    std::exit(0);
}
