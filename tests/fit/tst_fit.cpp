#include "../support/message_watcher.h"
#include "identity.h"
#include "layout.h"
#include "lerv.h"
#include "message.h"
#include "notice.h"
#include "twips.h"

#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QStyleOptionButton>
#include <QTextLayout>
#include <QtTest>

// Whether the window's text fits and reads at the screen's resolution, and at
// 96, 120, 144 and 192 dpi drawn into an image of that resolution. CTest runs
// it on screens of 96 and 144 dpi. Each case prints its figures.
class FitTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void instructionsBeginTheirOwnLines_data();
    void instructionsBeginTheirOwnLines();
    void accentsApartInAnswerLines_data();
    void accentsApartInAnswerLines();
    void captionsFitWhole_data();
    void captionsFitWhole();
    void messageAsWideAsItsCaption_data();
    void messageAsWideAsItsCaption();
    void facesNamedAsTheFontDatabaseKnowsThem();
    void largerDesktopFontCutsNoCaption(); // last: it changes the application's fonts

private:
    std::unique_ptr<Lerv> m_window;
};

namespace {

const QList<double> Resolutions{96, 120, 144, 192};

// The rows of a test at each resolution: the screen's as the window is shown
// (dotsPerInch 0), then each of Resolutions drawn into an image.
void addResolutionRows()
{
    QTest::addColumn<double>("dotsPerInch");
    QTest::newRow("screen") << 0.0;
    for (double dpi : Resolutions)
        QTest::addRow("%.0f dpi", dpi) << dpi;
}

// An image that draws at dotsPerInch, for fonts measured at that resolution.
QImage device(double dotsPerInch, QSize size = {8, 8})
{
    QImage image(size, QImage::Format_RGB32);
    image.setDotsPerMeterX(qRound(dotsPerInch / 0.0254));
    image.setDotsPerMeterY(qRound(dotsPerInch / 0.0254));
    image.fill(Qt::white);
    return image;
}

// The lines a label with word wrap breaks text into: what QPainter::drawText
// does with Qt::TextWordWrap, which QLabel draws plain text with. Runs of
// spaces stay whole and count towards the line they end.
struct Line {
    int start;
    double width;
};
QList<Line> wrappedLines(const QString &text, const QFont &font, int width, QPaintDevice *paintDevice)
{
    QTextLayout layout(text, font, paintDevice);
    QTextOption option;
    option.setWrapMode(QTextOption::WordWrap);
    layout.setTextOption(option);
    QList<Line> lines;
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(width);
        lines << Line{line.textStart(), line.naturalTextWidth()};
    }
    layout.endLayout();
    return lines;
}

// Where each instruction begins in the label's text.
QList<int> instructionStarts()
{
    QList<int> starts{0};
    const QString &text = LervLayout::InstructionText;
    // Runs of three spaces or more; two stand round the "--" of the first.
    for (int at = text.indexOf(u"   "); at >= 0; at = text.indexOf(u"   ", at)) {
        while (text.at(at) == u' ')
            ++at;
        starts << at;
    }
    return starts;
}

// The pixels that set letter apart from base: its accent or cedilla.
QImage markOf(QChar letter, QChar base, const QFont &font, double dotsPerInch, qreal pixelRatio = 1)
{
    const auto ink = [&](QChar c) {
        QImage image = device(dotsPerInch * pixelRatio, QSize(200, 200));
        image.setDevicePixelRatio(pixelRatio);
        QPainter painter(&image);
        painter.setFont(font);
        painter.setPen(Qt::black);
        painter.drawText(QPointF(20, 100), QString(c));
        return image;
    };
    const QImage with = ink(letter), without = ink(base);
    QImage mark = device(96, with.size());
    for (int y = 0; y < with.height(); ++y)
        for (int x = 0; x < with.width(); ++x)
            if (qGray(with.pixel(x, y)) < 160 && qGray(without.pixel(x, y)) >= 160)
                mark.setPixel(x, y, qRgb(0, 0, 0));
    return mark;
}

QRect inkBounds(const QImage &image)
{
    QRect bounds;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (qGray(image.pixel(x, y)) < 160)
                bounds |= QRect(x, y, 1, 1);
    return bounds;
}

double inkCentre(const QImage &image, int y)
{
    double sum = 0;
    int count = 0;
    for (int x = 0; x < image.width(); ++x)
        if (qGray(image.pixel(x, y)) < 160) {
            sum += x;
            ++count;
        }
    return count ? sum / count : -1;
}

int inkRuns(const QImage &image, int y)
{
    int runs = 0;
    bool inRun = false;
    for (int x = 0; x < image.width(); ++x) {
        const bool inked = qGray(image.pixel(x, y)) < 160;
        runs += inked && !inRun;
        inRun = inked;
    }
    return runs;
}

enum class Mark { Acute, Grave, Circumflex, Diaeresis, Cedilla };

} // namespace

void FitTest::initTestCase()
{
    setUpRunTime(Varnok);
    qInfo("screen: %.0f dpi, device pixel ratio %.2f", QGuiApplication::primaryScreen()->logicalDotsPerInchX(),
          QGuiApplication::primaryScreen()->devicePixelRatio());
}

void FitTest::init()
{
    m_window = std::make_unique<Lerv>();
    m_window->start();
    QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
}

void FitTest::cleanup()
{
    m_window.reset();
}

void FitTest::instructionsBeginTheirOwnLines_data()
{
    addResolutionRows();
}

void FitTest::instructionsBeginTheirOwnLines()
{
    QFETCH(double, dotsPerInch);
    auto *label = qobject_cast<QLabel *>(m_window->control(u"Label1"));
    QImage image = device(dotsPerInch ? dotsPerInch : 96);
    QPaintDevice *paintDevice = dotsPerInch ? static_cast<QPaintDevice *>(&image) : label;
    const int width = dotsPerInch ? Twips::toPixels(8055, dotsPerInch) : label->contentsRect().width();
    const int height = dotsPerInch ? Twips::toPixels(1335, dotsPerInch) : label->contentsRect().height();
    const QFontMetrics metrics(label->font(), paintDevice);

    const QList<Line> lines = wrappedLines(LervLayout::InstructionText, label->font(), width, paintDevice);
    const int drawnHeight =
            metrics.boundingRect(QRect(0, 0, width, 100000), Qt::TextWordWrap, LervLayout::InstructionText).height();
    QStringList figures;
    for (const Line &line : lines)
        figures << QStringLiteral("@%1 %2px").arg(line.start).arg(line.width, 0, 'f', 0);
    qInfo("%s: lines %s of %d px; height %d of %d px", QTest::currentDataTag(), qPrintable(figures.join(u", ")),
          width, drawnHeight, height);

    // As many lines as Qt's own wrapping draws, and they fit the label.
    QCOMPARE(qRound(double(drawnHeight) / metrics.lineSpacing()), int(lines.size()));
    QVERIFY2(drawnHeight <= height, qPrintable(QStringLiteral("%1 lines").arg(lines.size())));
    QList<int> lineStarts;
    for (const Line &line : lines) {
        lineStarts << line.start;
        QVERIFY2(line.width <= width, qPrintable(QString::number(line.width)));
    }
    const QList<int> starts = instructionStarts();
    QCOMPARE(starts.size(), 4);
    for (int start : starts)
        QVERIFY2(lineStarts.contains(start),
                 qPrintable(LervLayout::InstructionText.mid(start, 20) + QStringLiteral(" does not begin a line")));
}

void FitTest::accentsApartInAnswerLines_data()
{
    addResolutionRows();
}

// Each accent of the model sentences, and of what learners mistype, is at
// least two pixels each way and shows its own shape: the acute rises to the
// right, the grave to the left, the circumflex peaks between its feet, the
// diaeresis has two dots, the cedilla hangs two pixels or more.
void FitTest::accentsApartInAnswerLines()
{
    QFETCH(double, dotsPerInch);
    QLineEdit *field = m_window->textBox(u"Text2");
    const double dpi = dotsPerInch ? dotsPerInch : field->logicalDpiX();
    const qreal ratio = dotsPerInch ? 1 : field->devicePixelRatioF();
    const QList<std::tuple<QChar, QChar, Mark>> letters{
            {u'é', u'e', Mark::Acute},      {u'è', u'e', Mark::Grave},      {u'à', u'a', Mark::Grave},
            {u'ù', u'u', Mark::Grave},      {u'â', u'a', Mark::Circumflex}, {u'ê', u'e', Mark::Circumflex},
            {u'î', u'ı', Mark::Circumflex}, {u'ô', u'o', Mark::Circumflex}, {u'û', u'u', Mark::Circumflex},
            {u'ë', u'e', Mark::Diaeresis},  {u'ï', u'ı', Mark::Diaeresis},  {u'ç', u'c', Mark::Cedilla}};
    QStringList figures;
    for (const auto &[letter, base, kind] : letters) {
        const QImage mark = markOf(letter, base, field->font(), dpi, ratio);
        const QRect box = inkBounds(mark);
        figures << QStringLiteral("%1 %2x%3").arg(letter).arg(box.width()).arg(box.height());
        const QString what = QStringLiteral("%1: %2 x %3 px").arg(letter).arg(box.width()).arg(box.height());
        QVERIFY2(box.width() >= 2 && box.height() >= 2, qPrintable(what));
        const double top = inkCentre(mark, box.top()), bottom = inkCentre(mark, box.bottom());
        switch (kind) {
        case Mark::Acute:
            QVERIFY2(top > bottom, qPrintable(what + QStringLiteral(" does not rise to the right")));
            break;
        case Mark::Grave:
            QVERIFY2(top < bottom, qPrintable(what + QStringLiteral(" does not rise to the left")));
            break;
        case Mark::Circumflex:
            QVERIFY2(box.width() >= 3 && top > box.left() && top < box.right(), qPrintable(what + QStringLiteral(" has no peak")));
            break;
        case Mark::Diaeresis:
            QVERIFY2(inkRuns(mark, box.top() + box.height() / 2) == 2, qPrintable(what + QStringLiteral(" has no two dots")));
            break;
        case Mark::Cedilla:
            break;
        }
    }
    qInfo("%s, %s %.1f pt: %s", QTest::currentDataTag(), qPrintable(field->font().family()),
          field->font().pointSizeF(), qPrintable(figures.join(u", ")));
}

void FitTest::captionsFitWhole_data()
{
    addResolutionRows();
}

// Inside a button's frame, one pixel each way in every style of Qt's own.
void FitTest::captionsFitWhole()
{
    QFETCH(double, dotsPerInch);
    QStringList figures;
    for (const QStringView name : {u"Command5", u"Command1", u"Command2", u"Label2"}) {
        const LayoutRow &row = *std::ranges::find(LervLayout::Rows, name, &LayoutRow::name);
        QWidget *control = m_window->control(name);
        QImage image = device(dotsPerInch);
        const QFontMetrics metrics = dotsPerInch ? QFontMetrics(control->font(), &image) : control->fontMetrics();
        int room = 0;
        if (dotsPerInch) {
            room = Twips::toPixels(row.width, dotsPerInch) - (row.controlClass == ControlClass::CommandButton ? 2 : 0);
        } else if (auto *button = qobject_cast<QPushButton *>(control)) {
            QStyleOptionButton option;
            option.initFrom(button);
            option.text = button->text();
            room = button->style()->subElementRect(QStyle::SE_PushButtonContents, &option, button).width();
        } else {
            room = control->contentsRect().width();
        }
        const int needs = metrics.horizontalAdvance(row.text.toString());
        figures << QStringLiteral("%1 %2 of %3 px").arg(row.text).arg(needs).arg(room);
        QVERIFY2(needs <= room, qPrintable(figures.last()));
        QVERIFY2(metrics.height() <= Twips::toPixels(row.height, dotsPerInch ? dotsPerInch : control->logicalDpiY()),
                 qPrintable(row.text.toString()));
    }
    qInfo("%s: %s", QTest::currentDataTag(), qPrintable(figures.join(u", ")));
}

// A window manager's title bar holds the window's icon, the caption and up
// to three buttons; each square is about as wide as the bar is high.
void FitTest::messageAsWideAsItsCaption_data()
{
    QTest::addColumn<std::function<void()>>("show");
    QTest::newRow("bien") << std::function<void()>([] { ShowMessage(QStringLiteral("bien")); });
    // The notice's caption is the longer one; a short text must not narrow it.
    QTest::newRow("playback notice") << std::function<void()>([] { ShowPlaybackNotice(QStringLiteral("Fehler.")); });
}

void FitTest::messageAsWideAsItsCaption()
{
    QFETCH(std::function<void()>, show);
    const QFontMetrics title(QFontDatabase::systemFont(QFontDatabase::TitleFont));
    MessageWatcher messages;
    messages.whileOpen = [](QMessageBox *box) { return QString::number(box->width()); };
    show();
    QCOMPARE(messages.seen.size(), 1);
    const int width = messages.seen.first().note.toInt();
    const int needs = title.horizontalAdvance(messages.seen.first().title) + 4 * title.height();
    qInfo("\"%s\": %d px wide; the caption needs %d px", qPrintable(messages.seen.first().title), width, needs);
    QVERIFY2(width >= needs, qPrintable(QString::number(width)));
}

// A face the font database lacks, or a second one to fall back on, costs a
// search through fontconfig each time a font of it is made.
void FitTest::facesNamedAsTheFontDatabaseKnowsThem()
{
    const QStringList known = QFontDatabase::families();
    QStringList faces{QFont::substitute(QStringLiteral("MS Sans Serif"))}; // the recording's picture
    for (const LayoutRow &row : LervLayout::Rows) {
        const QStringList families = m_window->control(row.name)->font().families();
        QCOMPARE(families.size(), 1);
        faces << families;
    }
    for (const QString &face : faces)
        QVERIFY2(known.contains(face, Qt::CaseInsensitive), qPrintable(face));
}

// A desktop that sets a larger, bold, wide font for the application and for
// each class of control changes none of the window's fonts.
void FitTest::largerDesktopFontCutsNoCaption()
{
    const auto fontOf = [&](QStringView name) { return m_window->control(name)->font(); };
    const QList<QStringView> names{u"Command5", u"Command1", u"Command2", u"Label1", u"Label2", u"Text1"};
    QList<QFont> before;
    for (QStringView name : names)
        before << fontOf(name);

    QFont large(QStringLiteral("DejaVu Serif"), 20, QFont::Black, true);
    large.setStretch(QFont::Expanded);
    large.setLetterSpacing(QFont::AbsoluteSpacing, 3);
    QApplication::setFont(large);
    for (const char *className : {"QPushButton", "QLabel", "QLineEdit", "QWidget"})
        QApplication::setFont(large, className);
    m_window = std::make_unique<Lerv>();
    m_window->start();
    QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));

    for (qsizetype i = 0; i < names.size(); ++i) {
        const QFont now = fontOf(names[i]);
        QCOMPARE(now.family(), before[i].family());
        QCOMPARE(now.pointSizeF(), before[i].pointSizeF());
        QCOMPARE(now.weight(), before[i].weight());
        QCOMPARE(now.italic(), before[i].italic());
        QCOMPARE(now.stretch(), before[i].stretch());
        QCOMPARE(now.letterSpacing(), before[i].letterSpacing());
    }
    for (QStringView name : {u"Command5", u"Command1", u"Command2"}) {
        QPushButton *button = m_window->commandButton(name);
        QVERIFY2(button->fontMetrics().horizontalAdvance(button->text()) < button->width() - 2,
                 qPrintable(button->text()));
    }
}

// Not QTEST_MAIN: it sets Qt::AA_Use96Dpi, and fonts measured without a
// widget would then ignore the screen's resolution, as the program does not.
int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    FitTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_fit.moc"
