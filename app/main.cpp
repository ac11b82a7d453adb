#include "identity.h"
#include "lerv.h"

#include <QApplication>

int main(int, char *[])
{
    // The program reads no arguments; Qt is not shown them either, so its own
    // options change nothing.
    int argc = 1;
    char name[] = "Lerv4a";
    char *argv[] = {name, nullptr};
    QApplication app(argc, argv);
    setUpRunTime(Varnok);

    Lerv window;
    window.start();
    return app.exec();
}
