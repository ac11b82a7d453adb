#include "run_time.h"

#include "copy_directory.h"
#include "end_signals.h"
#include "faces.h"
#include "program_icon.h"

#include <QApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QScreen>
#include <QTranslator>
#include <cstdlib>

void setUpRunTime(const ProgramDescription &program)
{
    QCoreApplication::setApplicationName(program.title.toString());
    QCoreApplication::setApplicationVersion(program.version.toString());
    // The desktop matches the window to its menu entry by this name, for the
    // entry's icon and name in task bars and for start-up notification.
    QGuiApplication::setDesktopFileName(program.desktopId.toString());
    // Qt's own texts, such as a field's context menu, in the user's language.
    auto *qtTexts = new QTranslator(QCoreApplication::instance());
    if (qtTexts->load(QLocale(), QStringLiteral("qtbase"), QStringLiteral("_"),
                      QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QCoreApplication::installTranslator(qtTexts);
    else
        delete qtTexts;
    // Qt runs with no screen only while none is connected; then any image will do.
    const QScreen *screen = QGuiApplication::primaryScreen();
    QApplication::setWindowIcon(programIcon(screen ? screen->depth() : 32));
    Faces::install();
    // Copies handed over by runs that were killed go now; a signal ends this
    // run the way closing its window does, so its own copy goes with it.
    CopyDirectory::removeLeftOvers();
    endOnSignals();
}

void EndProgram()
{
    std::exit(0);
}
