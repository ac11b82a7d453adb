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
    // Qt runs with no screen only while none is connected; then any image will do.
    const QScreen *screen = QGuiApplication::primaryScreen();
    QApplication::setWindowIcon(programIcon(screen ? screen->depth() : 32));
    Faces::install();
}

void EndProgram()
{
    std::exit(0);
}
