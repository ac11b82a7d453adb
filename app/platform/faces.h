#pragma once

#include "layout_row.h"

#include <QFont>
#include <QStringView>

// The faces the platform draws with. Each is named as the font database knows
// it: a face it lacks costs a failing fontconfig search every time it is asked
// for. They come from the packages fonts-dejavu-core (DejaVu Sans, normal and
// bold) and fonts-dejavu-extra (DejaVu Sans Condensed).
namespace Faces {

// Registers the stand-ins for stored faces the desktop lacks and sets the
// font of messages.
void install();

// The face that draws a stored face name: its stand-in, or the name itself.
QString screenFace(QStringView storedFace);

// The font of a control that sets none of its own.
QFont defaultFont(ControlClass controlClass);

} // namespace Faces
