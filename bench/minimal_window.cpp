// The yardstick for the start-up benchmark: the program's own application
// set-up, then one empty window of the exercise window's client size.

#include "identity.h"

#include <QApplication>
#include <QWidget>

int main(int, char *[])
{
    int argc = 1;
    char name[] = "minimal_window";
    char *argv[] = {name, nullptr};
    QApplication app(argc, argv);
    setUpRunTime(Varnok);

    QWidget window;
    window.setWindowTitle(QStringLiteral("Minimal window"));
    window.resize(731, 530);
    window.show();
    window.activateWindow();
    return app.exec();
}
