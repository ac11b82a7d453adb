/*
 * These tests drive the recording box (the control named OLE1 in a Lerv window) as a user would:
 * double-click, keys, and the accessible press action. Each hand-over is checked by what the test
 * desktop's player logged, waiting up to 20 s because the player is a separate process. Failed
 * activations must show one warning notice each. Other tests examine the box's picture, its focus
 * dots, label contrast under a dark palette, and an object that cannot be read. main creates the
 * TestDesktop before QApplication, and init resets it to the recording player before every test.
 */
#include "hand_over.h"
#include "identity.h"
#include "lerv.h"
#include "message.h"
#include "recording_container.h"
#include "stored_object.h"
#include "../support/end_guard.h"
#include "../support/message_watcher.h"
#include "test_desktop.h"

#include <QAccessible>
#include <QApplication>
#include <QEventLoop>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QSignalSpy>
#include <QTimer>
#include <QtTest>
#include <algorithm>
#include <cmath>
#include <functional>
#include <optional>

namespace {

// It lives in an optional so main can construct it before QApplication reads the environment, and
// end it after qExec.
std::optional<TestDesktop> desktop;

QByteArray recordingFile()
{
    // The bytes that every copy the player receives must equal.
    QFile file(QStringLiteral(LERV_RECORDING_WAVE));
    if (!file.open(QIODevice::ReadOnly))
        qFatal("cannot read %s", qPrintable(file.fileName()));
    return file.readAll();
}

RecordingContainer *recordingContainer(const Lerv &window)
{
    // Looked up by the control name the window gives the box.
    return qobject_cast<RecordingContainer *>(window.control(u"OLE1"));
}

// Clicks as the window system delivers them: through the window, where a
// modal message blocks them and the double-click is told from the timing.
void doubleClick(QWidget *control)
{
    // Sent to the QWindow, not the widget, so the event goes through the window system's path. The
    // point is the control's centre, mapped to window coordinates.
    QTest::mouseDClick(control->window()->windowHandle(), Qt::LeftButton, {},
                       control->mapTo(control->window(), control->rect().center()));
}

void click(QWidget *control, Qt::MouseButton button = Qt::LeftButton)
{
    QTest::mouseClick(control->window()->windowHandle(), button, {},
                      control->mapTo(control->window(), control->rect().center()));
}

// Starts the window with a watcher running: a message during Load is read and
// dismissed, so the test fails at once instead of waiting on it.
QStringList startWindow(Lerv &window)
{
    // The watcher exists only while start() runs, so it catches messages shown during loading.
    MessageWatcher messages;
    window.start();
    return messages.texts();
}

// A hand-over begins with its copy, written before the program is asked for.
QString copyPath()
{
    return CopyDirectory::ofThisRun().path() + QStringLiteral("/Lerv6.wav");
}

bool copyWritten()
{
    return QFileInfo::exists(copyPath());
}

// How often socket notifiers wake the event loop while it runs for the given
// time: one on a descriptor that stays ready wakes it without end.
int socketWakeUps(int milliseconds)
{
    // Counts SockAct events and returns false, so every event still reaches its receiver.
    struct Counter : QObject {
        int count = 0;
        bool eventFilter(QObject *, QEvent *event) override
        {
            count += event->type() == QEvent::SockAct;
            return false;
        }
    } counter;
    // An application-wide filter sees events for every object, including socket notifiers inside
    // libraries.
    qApp->installEventFilter(&counter);
    QEventLoop loop;
    QTimer::singleShot(milliseconds, &loop, &QEventLoop::quit);
    loop.exec();
    qApp->removeEventFilter(&counter);
    return counter.count;
}

} // namespace

class ContainerTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase() { EndGuard::disarm(); }
    void init();

    void doubleClickHandsOverTheRecording();
    void singleClickHandsNothing();
    void pressActionHandsOverTheRecording();
    void eachDoubleClickHandsOverAnew();
    void keysWhileFocused_data();
    void keysWhileFocused();
    void failedActivationGivesNotice_data();
    void failedActivationGivesNotice();
    void nothingReachesTheBoxWhileMessageOpen();
    void lastInFocusOrder();
    void pictureInTheBox();
    void focusShownDotted();
    void labelReadsInADarkScheme();
    void unreadableObjectStaysEmpty();

private:
    QByteArray m_recording;
};

void ContainerTest::initTestCase()
{
    setUpRunTime(Varnok);
    EndGuard::arm();
    m_recording = recordingFile();
}

// Removing the copy makes copyWritten report only what this test function did.
void ContainerTest::init()
{
    desktop->setWavePlayer(TestDesktop::Player::Recording);
    desktop->clearReceived();
    QFile::remove(copyPath());
}

void ContainerTest::doubleClickHandsOverTheRecording()
{
    Lerv window;
    // An empty list means loading showed no message.
    QCOMPARE(startWindow(window), QStringList());
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    RecordingContainer *container = recordingContainer(window);

    doubleClick(container);
    QTRY_COMPARE_WITH_TIMEOUT(desktop->receivedCount(), 1, 20'000);
    QCOMPARE(desktop->received(0), m_recording);
    // The player was handed a file named after the label, not some other name.
    QCOMPARE(QFileInfo(desktop->receivedPaths().at(0)).fileName(), QStringLiteral("Lerv6.wav"));

    // The learner goes on writing while it plays.
    QLineEdit *line = window.textBox(u"Text1");
    // Typing works after the hand-over, so the window is not waiting for the player.
    line->setFocus();
    QTest::keyClicks(line, QStringLiteral("Le soir"));
    QCOMPARE(line->text(), QStringLiteral("Le soir"));
}

// Screen readers press the box through its accessible action.
void ContainerTest::pressActionHandsOverTheRecording()
{
    Lerv window;
    QCOMPARE(startWindow(window), QStringList());
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QAccessibleInterface *box = QAccessible::queryAccessibleInterface(recordingContainer(window));
    // Without an action interface, the next line would call through a null pointer, so the check
    // comes first.
    QVERIFY(box->actionInterface());
    box->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    QTRY_COMPARE_WITH_TIMEOUT(desktop->receivedCount(), 1, 20'000);
    QCOMPARE(desktop->received(0), m_recording);
    QCOMPARE(QFileInfo(desktop->receivedPaths().at(0)).fileName(), QStringLiteral("Lerv6.wav"));
}

void ContainerTest::singleClickHandsNothing()
{
    Lerv window;
    QCOMPARE(startWindow(window), QStringList());
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    RecordingContainer *container = recordingContainer(window);

    // A hand-over is done when the double-click has been handled, copy and
    // process: a click that leaves no copy behind hands nothing over.
    click(container);
    QVERIFY(!copyWritten());
    click(container, Qt::RightButton);
    QVERIFY(!copyWritten());

    doubleClick(container);
    // Checked right after doubleClick returns, with no waiting, because the copy is written while
    // the double-click is handled.
    QVERIFY(copyWritten());
    QTRY_COMPARE_WITH_TIMEOUT(desktop->receivedCount(), 1, 20'000);
}

void ContainerTest::eachDoubleClickHandsOverAnew()
{
    Lerv window;
    QCOMPARE(startWindow(window), QStringList());
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    RecordingContainer *container = recordingContainer(window);

    // Two double-clicks in a row must give two log lines. Each player call has its own pid, so
    // their copies do not overwrite each other.
    doubleClick(container);
    doubleClick(container);
    QTRY_COMPARE_WITH_TIMEOUT(desktop->receivedCount(), 2, 20'000);
    QCOMPARE(desktop->received(0), m_recording);
    QCOMPARE(desktop->received(1), m_recording);
}

void ContainerTest::keysWhileFocused_data()
{
    QTest::addColumn<Qt::Key>("key");
    QTest::addColumn<bool>("handsOver");
    // Return, keypad Enter and Space activate the focused box; a letter does not.
    QTest::addRow("Return") << Qt::Key_Return << true;
    QTest::addRow("Enter") << Qt::Key_Enter << true;
    QTest::addRow("Space") << Qt::Key_Space << true;
    QTest::addRow("letter") << Qt::Key_A << false;
}

void ContainerTest::keysWhileFocused()
{
    QFETCH(Qt::Key, key);
    QFETCH(bool, handsOver);
    Lerv window;
    QCOMPARE(startWindow(window), QStringList());
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    RecordingContainer *container = recordingContainer(window);
    container->setFocus();

    QTest::keyClick(container, key);
    // Checked at once after the key, for the same reason as a double-click: the copy is written
    // while the key is handled.
    QCOMPARE(copyWritten(), handsOver);
    if (handsOver) {
        QTRY_COMPARE_WITH_TIMEOUT(desktop->receivedCount(), 1, 20'000);
        QCOMPARE(desktop->received(0), m_recording);
    }
}

void ContainerTest::failedActivationGivesNotice_data()
{
    using Player = TestDesktop::Player;
    QTest::addColumn<Player>("player");
    QTest::addColumn<bool>("readOnly"); // the run's copy directory
    QTest::addColumn<QString>("text");
    QTest::addRow("no program for WAVE files")
        << Player::None << false << QStringLiteral("Für WAVE-Dateien ist kein Programm eingerichtet.");
    QTest::addRow("copy not written")
        << Player::Recording << true << QStringLiteral("Die Aufnahme konnte nicht zum Abspielen gespeichert werden.");
    QTest::addRow("program cannot be executed")
        << Player::Broken << false
        << QStringLiteral("Das Programm „Test player“ für WAVE-Dateien konnte nicht gestartet werden.");
}

void ContainerTest::failedActivationGivesNotice()
{
    QFETCH(TestDesktop::Player, player);
    QFETCH(bool, readOnly);
    QFETCH(QString, text);
    desktop->setWavePlayer(player);
    // The run's copy directory may not exist before a first write, so a throw-away file creates
    // it. Removing the file leaves an empty directory that ReadOnlyDirectory can lock down.
    QVERIFY(!CopyDirectory::ofThisRun().write(u"made.wav", "").isEmpty());
    QFile::remove(CopyDirectory::ofThisRun().path() + QStringLiteral("/made.wav"));
    std::optional<ReadOnlyDirectory> readOnlyDirectory;
    if (readOnly)
        readOnlyDirectory.emplace(CopyDirectory::ofThisRun().path());
    Lerv window;
    QCOMPARE(startWindow(window), QStringList());
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    RecordingContainer *container = recordingContainer(window);

    // One notice for each failed activation, told apart from the program's
    // own messages by its caption and its icon. While it is open, the program
    // waits for events and wakes only when one comes.
    MessageWatcher messages;
    // The returned text is kept as each notice's note, so every open notice records how many
    // socket wake-ups came within 200 ms.
    messages.whileOpen = [](QMessageBox *) { return QString::number(socketWakeUps(200)); };
    // One expected warning is registered before each double-click, because each one is matched
    // only once.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("cannot be handed over")));
    doubleClick(container);
    QTRY_COMPARE_WITH_TIMEOUT(messages.seen.size(), 1, 20'000);
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("cannot be handed over")));
    doubleClick(container);
    QTRY_COMPARE_WITH_TIMEOUT(messages.seen.size(), 2, 20'000);
    for (const MessageWatcher::Message &notice : messages.seen) {
        QCOMPARE(notice.title, QStringLiteral("Varnok – Wiedergabe"));
        QCOMPARE(notice.text, text);
        QCOMPARE(notice.icon, QMessageBox::Warning);
        QCOMPARE(notice.buttonCount, 1);
        QVERIFY(notice.okIsDefault);
        // Under 10 wake-ups in 200 ms means the loop was idle. A notifier on a descriptor that
        // stays ready would exceed this by far.
        QVERIFY2(notice.note.toInt() < 10, qPrintable(notice.note + QStringLiteral(" wake-ups in 200 ms")));
    }
    QCOMPARE(desktop->receivedCount(), 0);

    // The window goes on working, and a later double-click tries again.
    QLineEdit *line = window.textBox(u"Text2");
    line->setFocus();
    QTest::keyClicks(line, QStringLiteral("Il pleut"));
    QCOMPARE(line->text(), QStringLiteral("Il pleut"));
    // Write access and the capabilities come back before the retry. Then the retry must reach the
    // player without a third notice.
    readOnlyDirectory.reset();
    desktop->setWavePlayer(TestDesktop::Player::Recording);
    doubleClick(container);
    QTRY_COMPARE_WITH_TIMEOUT(desktop->receivedCount(), 1, 20'000);
    QCOMPARE(desktop->received(0), m_recording);
    QCOMPARE(messages.seen.size(), 2);
}

void ContainerTest::nothingReachesTheBoxWhileMessageOpen()
{
    Lerv window;
    QCOMPARE(startWindow(window), QStringList());
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    RecordingContainer *container = recordingContainer(window);

    // It starts true, so the check fails if the callback never runs.
    bool handedOverWhileOpen = true;
    MessageWatcher messages;
    messages.whileOpen = [&](QMessageBox *) {
        doubleClick(container);
        handedOverWhileOpen = copyWritten();
        return QString();
    };
    // The watcher opens the callback inside the message, then dismisses it, so ShowMessage
    // returns.
    ShowMessage(QStringLiteral("bien"));
    QCOMPARE(messages.seen.size(), 1);
    QVERIFY(!handedOverWhileOpen);
}

void ContainerTest::lastInFocusOrder()
{
    Lerv window;
    QCOMPARE(startWindow(window), QStringList());
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    RecordingContainer *container = recordingContainer(window);

    QPushButton *solution = window.commandButton(u"Command5");
    solution->setFocus();
    // Tab from Command5 lands on the box, and Tab from the box wraps around to Text1, so the box
    // is last in the chain.
    QTest::keyClick(solution, Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), container);
    QTest::keyClick(container, Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), window.textBox(u"Text1"));
}

// Pixels of the box, told apart by what the picture puts there.
struct BoxPixels
{
    // Each pixel is counted in the first class it matches, in the order of these fields. Pixels
    // matching none are not counted.
    int background = 0;
    int white = 0; // the document page
    int warm = 0;  // the orange and yellow emblem
    int dark = 0;  // the outline and the label's letters
    double darkCentreX = 0;
};

// The area's bounds are inclusive. Example: (200, 120, 40) is not the background, and its
// lightness, (200 + 40) / 2 = 120, is not above 245. Red 200 > 180, green 120 > 80 and blue 40 <
// 100, so it counts as warm. darkCentreX is the mean x of the dark pixels, or -1 when there are
// none.
BoxPixels boxPixels(const QImage &image, const QRect &area, QRgb background)
{
    BoxPixels pixels;
    double darkXSum = 0;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x) {
            const QColor colour = image.pixelColor(x, y);
            if (colour.rgb() == background)
                ++pixels.background;
            else if (colour.lightness() > 245)
                ++pixels.white;
            else if (colour.red() > 180 && colour.green() > 80 && colour.blue() < 100)
                ++pixels.warm;
            else if (colour.lightness() < 110) {
                ++pixels.dark;
                darkXSum += x;
            }
        }
    }
    pixels.darkCentreX = pixels.dark ? darkXSum / pixels.dark : -1;
    return pixels;
}

void ContainerTest::pictureInTheBox()
{
    Lerv window;
    QCOMPARE(startWindow(window), QStringList());
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    RecordingContainer *container = recordingContainer(window);
    // At 96 dpi one pixel is 15 twips: 1560 / 15 = 104, 6840 / 15 = 456, 1215 / 15 = 81, 615 / 15
    // = 41.
    QCOMPARE(container->geometry(), QRect(104, 456, 81, 41)); // 1560, 6840, 1215 x 615 twips
    // RGB32 makes pixel values comparable whatever format grab() returns.
    const QImage box = container->grab().toImage().convertToFormat(QImage::Format_RGB32);
    const QRgb background = container->palette().color(QPalette::Window).rgb();

    // At 96 dpi the picture's unit is about one pixel (57 x 50 units on
    // 58 x 51 pixels): the icon's 32 x 32 at x 13, the label's line below it
    // from y 33, centred on x 29.
    const BoxPixels icon = boxPixels(box, QRect(13, 0, 34, 33), background);
    QVERIFY2(icon.white > 300, qPrintable(QString::number(icon.white)));
    QVERIFY2(icon.warm > 10, qPrintable(QString::number(icon.warm)));
    QVERIFY2(icon.dark > 60, qPrintable(QString::number(icon.dark)));
    const BoxPixels label = boxPixels(box, QRect(0, 33, 60, 8), background);
    QVERIFY2(label.dark > 20, qPrintable(QString::number(label.dark)));
    QVERIFY2(qAbs(label.darkCentreX - 29.5) < 3, qPrintable(QString::number(label.darkCentreX)));
    QCOMPARE(label.warm + label.white, 0);

    // Nothing beside the icon, and nothing right of the picture.
    const BoxPixels leftOfIcon = boxPixels(box, QRect(0, 0, 12, 33), background);
    // The rectangle is 12 x 33 pixels, so every pixel in it must be background.
    QCOMPARE(leftOfIcon.background, 12 * 33);
    const BoxPixels rightOfPicture = boxPixels(box, QRect(60, 0, 21, 41), background);
    QCOMPARE(rightOfPicture.background, 21 * 41);

    // At its stored size the whole label fits: in a taller box nothing of
    // the picture shows below the box's 41 rows.
    QWidget host;
    host.resize(200, 100);
    // A second box, 81 wide and 70 tall, in a window of its own, with the built-in object.
    auto *tall = new RecordingContainer(builtInRecordingObject(), &host);
    tall->setGeometry(10, 10, 81, 70);
    host.show();
    QVERIFY(QTest::qWaitForWindowExposed(&host));
    // Without focus no dots are drawn, so the grab shows only the picture.
    tall->clearFocus();
    const QImage tallBox = host.grab(tall->geometry()).toImage().convertToFormat(QImage::Format_RGB32);
    QCOMPARE(boxPixels(tallBox, QRect(0, 41, 81, 29), background).background, 81 * 29);
    // The top 41 rows must match the unfocused box in the window pixel for pixel.
    QCOMPARE(tallBox.copy(0, 0, 81, 41), box);

    // Typing in the answer lines leaves the picture as it is.
    QLineEdit *line = window.textBox(u"Text1");
    line->setFocus();
    QTest::keyClicks(line, QStringLiteral("La nuit tombe."));
    // A repaint must not change the picture.
    QCOMPARE(container->grab().toImage().convertToFormat(QImage::Format_RGB32), box);
}

void ContainerTest::focusShownDotted()
{
    Lerv window;
    QCOMPARE(startWindow(window), QStringList());
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    RecordingContainer *container = recordingContainer(window);
    const auto grab = [&] { return container->grab().toImage().convertToFormat(QImage::Format_RGB32); };
    QVERIFY(!container->hasFocus());
    const QImage unfocused = grab();
    container->setFocus();
    QVERIFY(container->hasFocus());
    const QImage focused = grab();

    // Dots on the right edge, where the picture draws nothing, down to the
    // icon's lower edge; the label's rows, from y 33 on, stay as they were.
    constexpr int labelTop = 33;
    int dotted = 0;
    for (int y = 0; y < labelTop; ++y)
        dotted += focused.pixel(focused.width() - 1, y) != unfocused.pixel(focused.width() - 1, y);
    // With 33 rows the count must lie between 8 and 22. A solid line would change all 33; no focus
    // drawing would change 0.
    QVERIFY2(dotted >= labelTop / 4 && dotted <= labelTop * 2 / 3, qPrintable(QString::number(dotted)));
    // Rows from 33 down must be identical, so the focus drawing stays off the label.
    QCOMPARE(focused.copy(0, labelTop, focused.width(), focused.height() - labelTop),
             unfocused.copy(0, labelTop, focused.width(), focused.height() - labelTop));
}

// WCAG's contrast ratio of two colours, 1 to 21.
double contrast(QColor a, QColor b)
{
    // Each sRGB channel is made linear, then weighted into relative luminance. Example: white
    // against black gives (1 + 0.05) / (0 + 0.05) = 21; identical colours give 1.
    const auto luminance = [](QColor c) {
        const auto linear = [](double v) { return v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); };
        return 0.2126 * linear(c.redF()) + 0.7152 * linear(c.greenF()) + 0.0722 * linear(c.blueF());
    };
    const double la = luminance(a), lb = luminance(b);
    return (qMax(la, lb) + 0.05) / (qMin(la, lb) + 0.05);
}

void ContainerTest::labelReadsInADarkScheme()
{
    const QPalette before = QApplication::palette();
    // The guard restores the palette even when a QCOMPARE or QVERIFY returns early.
    const auto restore = qScopeGuard([&] { QApplication::setPalette(before); });
    QPalette dark = before;
    dark.setColor(QPalette::Window, QColor(45, 45, 45));
    dark.setColor(QPalette::WindowText, QColor(230, 230, 230));
    dark.setColor(QPalette::Base, QColor(30, 30, 30));
    dark.setColor(QPalette::Text, QColor(230, 230, 230));
    dark.setColor(QPalette::Button, QColor(53, 53, 53));
    dark.setColor(QPalette::ButtonText, QColor(230, 230, 230));
    QApplication::setPalette(dark);

    Lerv window;
    QCOMPARE(startWindow(window), QStringList());
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    RecordingContainer *container = recordingContainer(window);
    // Focus is set so the grab includes the focus drawing.
    container->setFocus();
    const QImage box = container->grab().toImage().convertToFormat(QImage::Format_RGB32);

    // The label's rows: its letters against the colour most of them show.
    QHash<QRgb, int> counts;
    // ink starts as white and ends as the darkest pixel of the label rows (x below 60).
    QColor ink = Qt::white;
    for (int y = 33; y < box.height(); ++y) {
        for (int x = 0; x < 60; ++x) {
            const QColor colour = box.pixelColor(x, y);
            ++counts[colour.rgb()];
            if (colour.lightness() < ink.lightness())
                ink = colour;
        }
    }
    const QList<QRgb> colours = counts.keys();
    // ground is the colour that occurs most often. On a tie, the first in the hash's key order
    // wins.
    const QColor ground = QColor::fromRgb(
            *std::ranges::max_element(colours, {}, [&](QRgb colour) { return counts.value(colour); }));
    const double ratio = contrast(ink, ground);
    // 7:1 is WCAG's enhanced contrast level for normal text.
    QVERIFY2(ratio >= 7, qPrintable(QStringLiteral("%1 on %2: %3:1").arg(ink.name(), ground.name()).arg(ratio)));
}

void ContainerTest::unreadableObjectStaysEmpty()
{
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("picture cannot be shown")));
    // 4096 copies of one byte value, which the container cannot show as a picture, as the expected
    // warning states.
    const QByteArray bytes(4096, '\x5a');
    QWidget host;
    host.resize(200, 100);
    auto *container = new RecordingContainer(bytes, &host);
    container->setGeometry(10, 10, 81, 41);
    host.show();
    QVERIFY(QTest::qWaitForWindowExposed(&host));
    // Any focus drawing would break the all-background check.
    container->clearFocus(); // nothing but the picture may show

    const QImage picture = host.grab(container->geometry()).toImage();
    const QRgb background = host.palette().color(QPalette::Window).rgb();
    // Every pixel must be the window's background: nothing of a picture is drawn.
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x)
            QCOMPARE(picture.pixel(x, y), background);

    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("cannot be handed over")));
    QSignalSpy notices(container, &RecordingContainer::notice);
    doubleClick(container);
    QVERIFY(!copyWritten());
    // The failure reaches the window as one notice signal, and no copy is written.
    QCOMPARE(notices.size(), 1);
}

int main(int argc, char *argv[])
{
    // The desktop must exist before QApplication reads the environment. Its reset after qExec
    // kills lingering players and removes the temporary home.
    desktop.emplace();
    QApplication app(argc, argv);
    ContainerTest test;
    const int result = QTest::qExec(&test, argc, argv);
    desktop.reset();
    return result;
}

#include "tst_container.moc"
