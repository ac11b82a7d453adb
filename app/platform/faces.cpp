#include "faces.h"

#include <QApplication>

namespace {

// "MS Sans Serif" is named by the stored layout and by the recording's
// picture. In DejaVu Sans bold at the stored 9.75 points each of the four
// instructions begins a line at 96, 120, 144 and 192 dpi, five lines that fit
// the label; in Liberation Sans, narrower, they run into each other.
constexpr QStringView StandIns[][2] = {{u"MS Sans Serif", u"DejaVu Sans"}};

// What the learner reads letter by letter, the answer lines and the messages:
// at 96 dpi a 15-pixel face whose accents are 3 pixels or more, so that é, è
// and ê differ at a glance.
const QStringView TextFace = u"DejaVu Sans";
constexpr double TextPointSize = 11;

// Captions: the size the stored places were made for, in a narrow face, so
// that "Lösung dictée" fits its button of 1095 Twips whole.
const QStringView CaptionFace = u"DejaVu Sans Condensed";
constexpr double CaptionPointSize = 8;

} // namespace

namespace Faces {

void install()
{
    for (const auto &[stored, standIn] : StandIns)
        QFont::insertSubstitution(stored.toString(), standIn.toString());
    QApplication::setFont(font(TextFace, TextPointSize));
}

QFont font(QStringView storedFace, double pointSize, int weight)
{
    // Named by its stand-in, as the font database knows it (see install()).
    QFont font{QFont::substitute(storedFace.toString())};
    font.setPointSizeF(pointSize);
    font.setWeight(QFont::Weight(weight));
    font.setResolveMask(QFont::AllPropertiesResolved);
    return font;
}

QFont defaultFont(ControlClass controlClass)
{
    switch (controlClass) {
    case ControlClass::TextBox:
    case ControlClass::OLE:
        return font(TextFace, TextPointSize);
    case ControlClass::CommandButton:
    case ControlClass::Label:
        return font(CaptionFace, CaptionPointSize);
    }
    Q_UNREACHABLE();
}

} // namespace Faces
