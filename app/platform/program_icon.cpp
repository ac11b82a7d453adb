#include "program_icon.h"

#include <QPixmap>

// The images as C arrays, which Qt's own XPM reader reads directly: from a
// file name, QImageReader would first load every image format plugin to ask
// it, a tenth of the start-up's instructions.
#include "../icons/lerv4a-16.xpm"
#include "../icons/lerv4a-32-mono.xpm"
#include "../icons/lerv4a-32.xpm"

QIcon programIcon(int colourDepth)
{
    // Below four bits a screen cannot show the sixteen colours.
    const bool twoColours = colourDepth < 4;
    QIcon icon;
    icon.addPixmap(QPixmap(twoColours ? lerv4a_32_mono : lerv4a_32));
    icon.addPixmap(QPixmap(lerv4a_16));
    return icon;
}
