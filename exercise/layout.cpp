#include "layout.h"

#include "stored_object.h"

namespace LervLayout {

const QStringView Caption = u"Dictées de R. Wendel, Studienrat, Lindenhof-Schule Talbach";
const QSize ClientSize{10965, 7950};

// Four instructions, one text. Whether the runs of spaces push each
// instruction onto a line of its own depends on the face's widths: in DejaVu
// Sans, the platform's stand-in for the label's face, they do at 96 to 192
// dpi, five lines in all; in Liberation Sans, narrower, the next instruction
// begins at the end of the line before.
const QString InstructionText =
        QStringLiteral("Diktate für Fortgeschrittene: Hören  --  Schreiben")
        + QString(53, u' ')
        + QStringLiteral("Die diktierten Satzzeichen nicht vergessen!")
        + QString(64, u' ')
        + QStringLiteral("In jeder Zeile steht nur ein Satz. Neue Zeile nach Punkt (point). "
                         "Leerzeichen nach 'virgule'( Komma) und 'point virgule'(Strichpunkt).")
        + QString(42, u' ')
        + QStringLiteral("Die Wave-icons mit Doppelklick öffnen.");

namespace {

const LabelFont InstructionFont{u"MS Sans Serif", 9.75, 700, QColor(192, 0, 192), QColor(224, 224, 224)};

} // namespace

using enum ControlClass;

// Row order as stored; the tab index, not the row, gives the focus order.
const std::array<LayoutRow, 15> Rows{{
    // name        class          left   top  width height tab  stored text
    {u"Command5", CommandButton, 3360, 6960, 1095, 495, 13, u"Lösung dictée"},
    {u"Text9", TextBox, 120, 5760, 10695, 405, 11, u"Text9"},
    {u"Text8", TextBox, 120, 5280, 10695, 405, 10, u"Text8"},
    {u"Text7", TextBox, 120, 4800, 10695, 405, 9, u"Text7"},
    {u"Text6", TextBox, 120, 4320, 10695, 405, 8, u"Text6"},
    {u"Text5", TextBox, 120, 3840, 10695, 405, 7, u"Text5"},
    {u"Text4", TextBox, 120, 3360, 10695, 405, 6, u"Text4"},
    {u"Text3", TextBox, 120, 2880, 10695, 405, 5, u"Text3"},
    {u"Text2", TextBox, 120, 2400, 10695, 405, 4, u"Text2"},
    {u"Command2", CommandButton, 6360, 6840, 975, 735, 3, u"Ende"},
    {u"Command1", CommandButton, 5040, 6840, 975, 735, 2, u"Löschen"},
    {u"Text1", TextBox, 120, 1920, 10695, 405, 1, u"Text1"},
    {u"OLE1", OLE, 1560, 6840, 1215, 615, 14, {}, nullptr, builtInRecordingObject()},
    {u"Label2", Label, 480, 6840, 495, 495, 12, u"Lerv1"},
    {u"Label1", Label, 0, 0, 8055, 1335, 0, InstructionText, &InstructionFont},
}};

} // namespace LervLayout
