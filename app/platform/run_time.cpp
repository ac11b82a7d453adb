#include "run_time.h"

#include <QApplication>
#include <QFont>
#include <cstdlib>

void setUpRunTime(const ProgramDescription &program)
{
    QCoreApplication::setApplicationName(program.title.toString());
    QCoreApplication::setApplicationVersion(program.version.toString());
    // The stored layout names the Windows face; this sans face, installed with
    // the program's dependencies, has close metrics.
    QFont::insertSubstitution(QStringLiteral("MS Sans Serif"), QStringLiteral("Liberation Sans"));
}

void EndProgram()
{
    std::exit(0);
}
