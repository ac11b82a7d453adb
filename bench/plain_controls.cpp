// The fair yardstick for the start-up benchmark: the exercise window's
// fifteen controls made with plain Qt, in the program's faces, places and
// colours at 96 dpi, with nothing of the program's own: no platform layer,
// no layout table, no recording (its box stays empty), no icon, no handlers.

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace {

// Builds a font from a family, a point size and a weight; setPointSizeF keeps fractional sizes
// such as 9.75, and the weight is an int so that callers can pass QFont::Bold or leave it at
// QFont::Normal.
QFont face(const char *family, double pointSize, int weight = QFont::Normal)
{
    QFont font{QString::fromLatin1(family)};
    font.setPointSizeF(pointSize);
    font.setWeight(QFont::Weight(weight));
    return font;
}

} // namespace

int main(int, char *[])
{
    // Qt is given its own one-entry command line, so no argument given to this program reaches
    // QApplication; argc and argv live in main, so they outlast app.
    int argc = 1;
    char name[] = "plain_controls";
    char *argv[] = {name, nullptr};
    QApplication app(argc, argv);
    // Set before any control is made, so every control without a font of its own takes DejaVu Sans
    // at 11 points.
    QApplication::setFont(face("DejaVu Sans", 11));
    const QFont caption = face("DejaVu Sans Condensed", 8);

    QWidget window;
    window.setWindowTitle(QStringLiteral("Dictées de R. Wendel, Studienrat, Lindenhof-Schule Talbach"));
    window.resize(731, 530);

    auto *instructions = new QLabel(&window);
    instructions->setText(QStringLiteral("Diktate für Fortgeschrittene: Hören  --  Schreiben") + QString(53, u' ')
                          + QStringLiteral("Die diktierten Satzzeichen nicht vergessen!") + QString(64, u' ')
                          + QStringLiteral("In jeder Zeile steht nur ein Satz. Neue Zeile nach Punkt (point). "
                                           "Leerzeichen nach 'virgule'( Komma) und 'point virgule'(Strichpunkt).")
                          + QString(42, u' ') + QStringLiteral("Die Wave-icons mit Doppelklick öffnen."));
    // The runs of spaces stay part of the text: it is shown as plain text and wrapped within the
    // label's 537 pixels.
    instructions->setTextFormat(Qt::PlainText);
    instructions->setWordWrap(true);
    instructions->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    instructions->setFont(face("DejaVu Sans", 9.75, QFont::Bold));
    // The palette is copied, changed and set back; the Window colour shows only because the
    // background is filled.
    QPalette colours = instructions->palette();
    colours.setColor(QPalette::WindowText, QColor(192, 0, 192));
    colours.setColor(QPalette::Window, QColor(224, 224, 224));
    instructions->setPalette(colours);
    instructions->setAutoFillBackground(true);
    instructions->setGeometry(0, 0, 537, 89);

    // Nine fields 32 pixels apart: the first at y 128, the last at 128 + 32 × 8 = 384, reaching
    // 411.
    for (int line = 0; line < 9; ++line)
        (new QLineEdit(&window))->setGeometry(8, 128 + 32 * line, 713, 27);

    const struct {
        const char *text;
        QRect place;
    } buttons[] = {{"Lösung dictée", {224, 464, 73, 33}}, {"Löschen", {336, 456, 65, 49}}, {"Ende", {424, 456, 65, 49}}};
    for (const auto &button : buttons) {
        auto *control = new QPushButton(QString::fromUtf8(button.text), &window);
        control->setFont(caption);
        control->setAutoDefault(false);
        control->setGeometry(button.place);
    }

    auto *number = new QLabel(QStringLiteral("Lerv1"), &window);
    number->setFont(caption);
    number->setGeometry(32, 456, 33, 33);
    auto *recordingBox = new QWidget(&window);
    // An empty widget that still takes focus by tab and by click.
    recordingBox->setFocusPolicy(Qt::StrongFocus);
    recordingBox->setGeometry(104, 456, 81, 41);

    window.show();
    window.activateWindow();
    return app.exec();
}
