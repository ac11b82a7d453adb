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

// A font of the stored face, drawn in its stand-in if install() registered
// one. Every property is its own: none comes from a font the desktop sets for
// the application or for a class of control.
QFont font(QStringView storedFace, double pointSize, int weight = QFont::Normal);

// The font of a control that sets none of its own.
QFont defaultFont(ControlClass controlClass);

} // namespace Faces
