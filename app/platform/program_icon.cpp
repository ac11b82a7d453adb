#include "program_icon.h"

#include <QPixmap>

QIcon programIcon(int colourDepth)
{
    // Below four bits a screen cannot show the sixteen colours.
    const bool twoColours = colourDepth < 4;
    QIcon icon;
    icon.addPixmap(QPixmap(twoColours ? QStringLiteral(":/icons/lerv4a-32-mono.xpm")
                                      : QStringLiteral(":/icons/lerv4a-32.xpm")));
    icon.addPixmap(QPixmap(QStringLiteral(":/icons/lerv4a-16.xpm")));
    return icon;
}
