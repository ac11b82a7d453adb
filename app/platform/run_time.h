#pragma once

#include <QStringView>

// What the program tells the window run time about itself.
struct ProgramDescription {
    QStringView title;     // caption of every message, and the product name
    QStringView version;
    QStringView desktopId; // the menu entry's file name without ".desktop"
};

// Sets up the running application: its title, version and menu entry, the
// program icon, the faces that stand in for the stored fonts, the removal of
// copies that ended runs left, and the ending by SIGTERM, SIGHUP and SIGINT.
void setUpRunTime(const ProgramDescription &program);

// Ends the process at once: no further event is handled and no handler runs.
// Static destructors still run, so process-wide clean-up (such as removing
// temporary copies) happens.
[[noreturn]] void EndProgram();
