/*
 * Tests the Lerv exercise window as it comes up. It checks the title and size, the exact pixel
 * rectangles of the fields, labels and buttons, the focus order, which keys press or type what,
 * the texts and fonts, the accessible names, and that resizing moves nothing. init builds and
 * starts a fresh window before every test while a MessageWatcher records and closes any message;
 * cleanup destroys the window. Key tests build a Bystanders after setting up, and its spies and
 * watcher list every button clicked, field changed or message shown from then on. EndGuard is
 * armed in initTestCase and disarmed in cleanupTestCase.
 */
#include "../support/end_guard.h"
#include "../support/message_watcher.h"
#include "identity.h"
#include "layout.h"
#include "lerv.h"
#include "model_sentences.h"

#include <QAccessible>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QtTest>

// The exercise window as the learner first meets it: places, texts, focus.
class WindowTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase() { EndGuard::disarm(); }
    void init();
    void cleanup();

    void windowSettings();
    void controlPlaces_data();
    void controlPlaces();
    void startShowsEmptyLinesAndNoMessage();
    void focusOrder_data();
    void focusOrder();
    void enterAndEscapeInAFieldPressNothing();
    void enterPressesTheFocusedButton_data();
    void enterPressesTheFocusedButton();
    void altLettersTypeAndPressNothing();
    void altGrCombinationsType_data();
    void altGrCombinationsType();
    void longTextStaysOnOneLine();
    void instructionText();
    void storedTextsFitTheCodePage();
    void instructionLabelLook();
    void buttonCaptions();
    void labelClickKeepsFocus();
    void screenReadersNameEveryControl();
    void resizingKeepsPlaces();

private:
    // Looks a field up by its object name, so field(3) is the control named "Text3".
    QLineEdit *field(int line) const { return m_window->textBox(QStringLiteral("Text%1").arg(line)); }
    QStringList lines() const;

    // Reset in cleanup, so each test starts with a newly built window.
    std::unique_ptr<Lerv> m_window;
    // Texts of the messages shown while init started the window, checked later by
    // startShowsEmptyLinesAndNoMessage.
    QStringList m_messagesDuringStart;
};

void WindowTest::initTestCase()
{
    setUpRunTime(Varnok);
    EndGuard::arm();
    // The exact pixel rectangles below are compared only when the screen reports 96 logical dots
    // per inch; on any other value this check fails first.
    QCOMPARE(QGuiApplication::primaryScreen()->logicalDotsPerInchX(), 96.0);
}

void WindowTest::init()
{
    // Any message shown while the window starts is recorded and dismissed.
    MessageWatcher messages;
    m_window = std::make_unique<Lerv>();
    m_window->start();
    QVERIFY(QTest::qWaitForWindowActive(m_window.get()));
    // The watcher polls on a 0 ms timer. The short wait lets a message that appears just after
    // activation be caught before the watcher is destroyed at the end of init.
    QTest::qWait(20);
    m_messagesDuringStart = messages.texts();
}

void WindowTest::cleanup()
{
    m_window.reset();
}

void WindowTest::windowSettings()
{
    QCOMPARE(m_window->windowTitle(),
             QStringLiteral("Dictées de R. Wendel, Studienrat, Lindenhof-Schule Talbach"));
    // 58 characters, the accented é included.
    QCOMPARE(m_window->windowTitle().size(), 58);
    QCOMPARE(m_window->size(), QSize(731, 530));
    QVERIFY(m_window->windowFlags() & Qt::WindowMaximizeButtonHint);
    QVERIFY(m_window->windowFlags() & Qt::WindowMinimizeButtonHint);
}

void WindowTest::controlPlaces_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QRect>("pixels");
    for (int n = 1; n <= 9; ++n)
        QTest::addRow("Text%d", n) << QStringLiteral("Text%1").arg(n) << QRect(8, 128 + 32 * (n - 1), 713, 27);
    QTest::newRow("Label1") << u"Label1"_qs << QRect(0, 0, 537, 89);
    QTest::newRow("Label2") << u"Label2"_qs << QRect(32, 456, 33, 33);
    QTest::newRow("OLE1") << u"OLE1"_qs << QRect(104, 456, 81, 41);
    QTest::newRow("Command5") << u"Command5"_qs << QRect(224, 464, 73, 33);
    QTest::newRow("Command1") << u"Command1"_qs << QRect(336, 456, 65, 49);
    QTest::newRow("Command2") << u"Command2"_qs << QRect(424, 456, 65, 49);
}

void WindowTest::controlPlaces()
{
    QFETCH(QString, name);
    QFETCH(QRect, pixels);
    // Each control must exist under its name, sit at its exact rectangle and be visible and
    // enabled.
    QWidget *control = m_window->control(name);
    QVERIFY(control);
    QCOMPARE(control->geometry(), pixels);
    QVERIFY(control->isVisible());
    QVERIFY(control->isEnabled());
}

void WindowTest::startShowsEmptyLinesAndNoMessage()
{
    for (int n = 1; n <= 9; ++n)
        QCOMPARE(field(n)->text(), QString());
    QCOMPARE(m_messagesDuringStart, QStringList());
    // Focus starts in the first line, so typing right away lands there.
    QCOMPARE(QApplication::focusWidget(), field(1));

    QTest::keyClicks(QApplication::focusWidget(), u"Il"_qs);
    QCOMPARE(field(1)->text(), u"Il"_qs);
}

void WindowTest::focusOrder_data()
{
    QTest::addColumn<Qt::Key>("key");
    QTest::addColumn<QStringList>("stops");
    // 14 stops that start and end at Text1, so the 13 presses go all the way round once; the
    // reversed list also starts and ends at Text1.
    const QStringList forward{u"Text1"_qs, u"Command1"_qs, u"Command2"_qs, u"Text2"_qs, u"Text3"_qs,
                              u"Text4"_qs, u"Text5"_qs, u"Text6"_qs, u"Text7"_qs, u"Text8"_qs,
                              u"Text9"_qs, u"Command5"_qs, u"OLE1"_qs, u"Text1"_qs};
    QStringList backward = forward;
    std::reverse(backward.begin(), backward.end());
    QTest::newRow("Tab") << Qt::Key_Tab << forward;
    QTest::newRow("Shift+Tab") << Qt::Key_Backtab << backward;
}

void WindowTest::focusOrder()
{
    QFETCH(Qt::Key, key);
    QFETCH(QStringList, stops);
    QStringList visited{QApplication::focusWidget()->objectName()};
    for (qsizetype i = 1; i < stops.size(); ++i) {
        // Each press goes to whichever widget holds the focus at that moment.
        QTest::keyClick(QApplication::focusWidget(), key);
        visited << QApplication::focusWidget()->objectName();
    }
    QCOMPARE(visited, stops);
}

QStringList WindowTest::lines() const
{
    QStringList texts;
    for (int n = 1; n <= 9; ++n)
        texts << field(n)->text();
    return texts;
}

// Watches everything a stray key could set off: the three buttons, the nine
// lines' Change and any message.
class Bystanders
{
public:
    explicit Bystanders(const Lerv &window)
    {
        // Spies are made in a fixed order: Command5, Command1, Command2, then Text1 to Text9.
        // stirred reports names in that order and adds message texts at the end.
        for (QStringView name : {u"Command5", u"Command1", u"Command2"})
            watch(window.commandButton(name), &QPushButton::clicked);
        for (int n = 1; n <= 9; ++n)
            watch(window.textBox(QStringLiteral("Text%1").arg(n)), &QLineEdit::textChanged);
    }

    // Which buttons were pressed and which lines changed.
    QStringList stirred() const
    {
        QStringList names;
        for (const auto &[name, spy] : m_spies)
            if (!spy->isEmpty())
                names << name;
        names << messages.texts();
        return names;
    }

    MessageWatcher messages;

private:
    template <typename Control, typename Signal>
    void watch(Control *control, Signal signal)
    {
        // A QSignalSpy counts only emissions after it is made, so setup done before a Bystanders
        // is built is not counted.
        m_spies.emplace_back(control->objectName(), std::make_unique<QSignalSpy>(control, signal));
    }

    std::vector<std::pair<QString, std::unique_ptr<QSignalSpy>>> m_spies;
};

// Keys that may act late (an access key clicks its button about 100 ms after
// the key) get time to do so.
constexpr int LateKeyMs = 300;

void WindowTest::enterAndEscapeInAFieldPressNothing()
{
    QTest::keyClicks(field(1), u"Loin"_qs);
    // A button that had the focus is not left as the default.
    QTest::keyClick(m_window->windowHandle(), Qt::Key_Tab);
    QTest::keyClick(m_window->windowHandle(), Qt::Key_Backtab);
    QCOMPARE(QApplication::focusWidget(), field(1));
    Bystanders bystanders(*m_window);
    // The keys are sent to the window, as the system would deliver them to the focused field.
    for (Qt::Key key : {Qt::Key_Return, Qt::Key_Enter, Qt::Key_Escape})
        QTest::keyClick(m_window->windowHandle(), key);
    QTest::qWait(LateKeyMs);
    QCOMPARE(bystanders.stirred(), QStringList());
    QCOMPARE(field(1)->text(), u"Loin"_qs);
    QCOMPARE(QApplication::focusWidget(), field(1));
    // Escape must not close or hide the window either.
    QVERIFY(m_window->isVisible());
}

void WindowTest::enterPressesTheFocusedButton_data()
{
    // "Ende" ends the process; the end-to-end test presses it with Enter.
    QTest::addColumn<QString>("button");
    QTest::addColumn<Qt::Key>("key");
    QTest::addColumn<QStringList>("stirred");
    // Löschen must be clicked and Text1 must change, since only Text1 holds the typed "Loin";
    // Lösung dictée must be clicked and show a message whose text is SolutionText.
    const QStringList cleared{u"Command1"_qs, u"Text1"_qs};
    const QStringList solution{u"Command5"_qs, SolutionText.toString()};
    QTest::newRow("Return on Löschen") << u"Command1"_qs << Qt::Key_Return << cleared;
    QTest::newRow("Enter on Löschen") << u"Command1"_qs << Qt::Key_Enter << cleared;
    QTest::newRow("Space on Löschen") << u"Command1"_qs << Qt::Key_Space << cleared;
    QTest::newRow("Return on Lösung dictée") << u"Command5"_qs << Qt::Key_Return << solution;
    // Escape on a focused button clicks nothing and changes nothing.
    QTest::newRow("Escape on Löschen") << u"Command1"_qs << Qt::Key_Escape << QStringList();
}

void WindowTest::enterPressesTheFocusedButton()
{
    QFETCH(QString, button);
    QFETCH(Qt::Key, key);
    QFETCH(QStringList, stirred);
    QTest::keyClicks(field(1), u"Loin"_qs);
    m_window->commandButton(button)->setFocus();
    Bystanders bystanders(*m_window);
    QTest::keyClick(m_window->windowHandle(), key);
    QTest::qWait(LateKeyMs);
    QCOMPARE(bystanders.stirred(), stirred);
    // The focus stays on the pressed button.
    QCOMPARE(m_window->focusWidget(), m_window->commandButton(button));
}

void WindowTest::altLettersTypeAndPressNothing()
{
    for (int n = 1; n <= 9; ++n)
        field(n)->setText(QStringLiteral("Zeile %1").arg(n));
    const QStringList before = lines();
    field(1)->setFocus();
    // Built after setText, so the prefilled texts are not counted as changes.
    Bystanders bystanders(*m_window);
    for (int key = Qt::Key_A; key <= Qt::Key_Z; ++key) {
        // Every Alt and Alt+Shift letter, then every Alt digit, must click nothing, type nothing
        // and leave the focus in Text1.
        for (Qt::KeyboardModifiers modifiers : {Qt::KeyboardModifiers(Qt::AltModifier), Qt::AltModifier | Qt::ShiftModifier})
            QTest::keyClick(m_window->windowHandle(), Qt::Key(key), modifiers);
    }
    for (int key = Qt::Key_0; key <= Qt::Key_9; ++key)
        QTest::keyClick(m_window->windowHandle(), Qt::Key(key), Qt::AltModifier);
    QTest::qWait(LateKeyMs);
    QCOMPARE(bystanders.stirred(), QStringList());
    QCOMPARE(lines(), before);
    QCOMPARE(QApplication::focusWidget(), field(1));
    QVERIFY(m_window->isVisible());
}

void WindowTest::altGrCombinationsType_data()
{
    QTest::addColumn<Qt::KeyboardModifiers>("modifiers");
    QTest::addColumn<Qt::Key>("key");
    QTest::addColumn<QString>("text");
    // A German layout: AltGr is its own modifier under X ...
    QTest::newRow("AltGr+Q") << Qt::KeyboardModifiers(Qt::GroupSwitchModifier) << Qt::Key_At << u"@"_qs;
    QTest::newRow("AltGr+E") << Qt::KeyboardModifiers(Qt::GroupSwitchModifier) << Qt::Key(0x20ac) << u"€"_qs;
    QTest::newRow("AltGr+7") << Qt::KeyboardModifiers(Qt::GroupSwitchModifier) << Qt::Key_BraceLeft << u"{"_qs;
    QTest::newRow("AltGr+ß") << Qt::KeyboardModifiers(Qt::GroupSwitchModifier) << Qt::Key_Backslash << u"\\"_qs;
    QTest::newRow("AltGr++") << Qt::KeyboardModifiers(Qt::GroupSwitchModifier) << Qt::Key_AsciiTilde << u"~"_qs;
    // ... and Ctrl+Alt where the system reports it so.
    QTest::newRow("Ctrl+Alt+Q") << (Qt::ControlModifier | Qt::AltModifier) << Qt::Key_At << u"@"_qs;
}

void WindowTest::altGrCombinationsType()
{
    QFETCH(Qt::KeyboardModifiers, modifiers);
    QFETCH(Qt::Key, key);
    QFETCH(QString, text);
    QTest::keyClicks(field(2), u"Loin"_qs);
    // Sent straight to the field with the modifiers held, so the text must still be inserted after
    // "Loin".
    QTest::sendKeyEvent(QTest::Press, field(2), key, text, modifiers);
    QTest::sendKeyEvent(QTest::Release, field(2), key, text, modifiers);
    QCOMPARE(field(2)->text(), u"Loin"_qs + text);
}

void WindowTest::longTextStaysOnOneLine()
{
    // 175 letters, wider than the field as the last check shows, yet the field keeps its
    // single-line rectangle at y 192.
    const QString text(175, u'a');
    QTest::keyClicks(field(3), text);
    QCOMPARE(field(3)->text(), text);
    QCOMPARE(field(3)->geometry(), QRect(8, 192, 713, 27));
    QVERIFY(field(3)->fontMetrics().horizontalAdvance(text) > field(3)->width());
}

void WindowTest::instructionText()
{
    const QString text = qobject_cast<QLabel *>(m_window->control(u"Label1"))->text();
    QCOMPARE(text, LervLayout::InstructionText);
    QCOMPARE(text.size(), 424);
    // Runs of three or more blanks separate the four parts; the two-blank runs around "--" stay
    // inside the first part.
    const QStringList parts = text.split(QRegularExpression(u" {3,}"_qs));
    QCOMPARE(parts, (QStringList{u"Diktate für Fortgeschrittene: Hören  --  Schreiben"_qs,
                                  u"Die diktierten Satzzeichen nicht vergessen!"_qs,
                                  u"In jeder Zeile steht nur ein Satz. Neue Zeile nach Punkt (point). "
                                  "Leerzeichen nach 'virgule'( Komma) und 'point virgule'(Strichpunkt)."_qs,
                                  u"Die Wave-icons mit Doppelklick öffnen."_qs}));
    QVector<int> runs;
    for (const QRegularExpressionMatch &run : QRegularExpression(u" {3,}"_qs).globalMatch(text))
        runs << run.capturedLength();
    // The lengths of the three separating runs, in order.
    QCOMPARE(runs, (QVector<int>{53, 64, 42}));
}

// The stored texts come from a Windows-1252 layout: every character must have
// a place in that code page (Latin-1 less the C1 controls, here).
void WindowTest::storedTextsFitTheCodePage()
{
    QStringList texts{LervLayout::Caption.toString()};
    for (const LayoutRow &row : LervLayout::Rows)
        texts << row.text.toString();
    for (const QString &text : texts)
        for (QChar c : text)
            QVERIFY2(c.unicode() >= 0x20 && c.unicode() <= 0xFF && !(c.unicode() >= 0x7F && c.unicode() <= 0x9F),
                     qPrintable(text));
}

void WindowTest::instructionLabelLook()
{
    auto *label = qobject_cast<QLabel *>(m_window->control(u"Label1"));
    QVERIFY(label->wordWrap());
    QCOMPARE(label->textFormat(), Qt::PlainText);
    QCOMPARE(QFontInfo(label->font()).family(), u"DejaVu Sans"_qs);
    QCOMPARE(QFontInfo(label->font()).pixelSize(), 13);
    QVERIFY(label->font().bold());

    const QImage shot = label->grab().toImage();
    // The grab has the label's own size of 537 by 89, and its last pixel must have the background
    // colour (224, 224, 224).
    QCOMPARE(shot.size(), QSize(537, 89));
    QCOMPARE(shot.pixelColor(536, 88), QColor(224, 224, 224));
    int purple = 0;
    for (int y = 0; y < shot.height(); ++y)
        for (int x = 0; x < shot.width(); ++x)
            purple += shot.pixelColor(x, y) == QColor(192, 0, 192);
    // More than 500 pixels of exactly (192, 0, 192) means that colour covers a real area, not a
    // few stray pixels.
    QVERIFY2(purple > 500, qPrintable(QString::number(purple)));
}

void WindowTest::buttonCaptions()
{
    const QList<std::pair<QStringView, QString>> captions{
            {u"Command5", u"Lösung dictée"_qs}, {u"Command1", u"Löschen"_qs}, {u"Command2", u"Ende"_qs}};
    for (const auto &[name, caption] : captions) {
        QPushButton *button = m_window->commandButton(name);
        QCOMPARE(button->text(), caption);
        // No button is the default and none has a shortcut, so Enter in a field presses nothing
        // (see enterAndEscapeInAFieldPressNothing).
        QVERIFY(!button->isDefault());
        QVERIFY(button->shortcut().isEmpty());
        // The whole caption fits inside the button's frame.
        QVERIFY2(button->fontMetrics().horizontalAdvance(caption) <= button->width() - 4, qPrintable(caption));
    }
    QCOMPARE(qobject_cast<QLabel *>(m_window->control(u"Label2"))->text(), u"Lerv1"_qs);
}

void WindowTest::labelClickKeepsFocus()
{
    // Tab from Text1 puts the focus on Command1.
    QTest::keyClick(field(1), Qt::Key_Tab);
    QWidget *before = QApplication::focusWidget();
    for (QStringView name : {u"Label1", u"Label2"})
        QTest::mouseClick(m_window->control(name), Qt::LeftButton);
    // A click on either label must not take the focus or move it away.
    QCOMPARE(QApplication::focusWidget(), before);
}

void WindowTest::screenReadersNameEveryControl()
{
    QAccessibleInterface *window = QAccessible::queryAccessibleInterface(m_window.get());
    QCOMPARE(window->role(), QAccessible::Window);
    QCOMPARE(window->text(QAccessible::Name), m_window->windowTitle());
    QVERIFY(window->text(QAccessible::Description).startsWith(u"Französisches Diktat: "_qs));

    // Every control a screen reader meets in the window, by name, role and description.
    QStringList controls;
    for (int i = 0; i < window->childCount(); ++i) {
        QAccessibleInterface *control = window->child(i);
        // The role is printed as its number, because arg takes it as an integer.
        controls << QStringLiteral("%1 | %2 | %3")
                            .arg(control->text(QAccessible::Name))
                            .arg(control->role())
                            .arg(control->text(QAccessible::Description));
    }
    QStringList expected;
    const auto row = [](const QString &name, QAccessible::Role role, const QString &description) {
        return QStringLiteral("%1 | %2 | %3").arg(name).arg(role).arg(description);
    };
    // The order below is the fixed order of the window's accessible children: Command5, Text9 down
    // to Text2, Ende, Löschen, Text1, OLE1, Label2 and Label1.
    expected << row(u"Lösung dictée"_qs, QAccessible::Button, {});
    for (int n = 9; n >= 2; --n)
        expected << row(QStringLiteral("Zeile %1").arg(n), QAccessible::EditableText,
                        QStringLiteral("Satz %1 des Diktats").arg(n));
    expected << row(u"Ende"_qs, QAccessible::Button, {}) << row(u"Löschen"_qs, QAccessible::Button, {})
             << row(u"Zeile 1"_qs, QAccessible::EditableText, u"Satz 1 des Diktats"_qs)
             << row(u"Aufnahme Lerv6.wav"_qs, QAccessible::Button,
                    u"Spielt das Diktat ab, wie ein Doppelklick, die Eingabe- oder die Leertaste."_qs)
             << row(u"Lerv1"_qs, QAccessible::StaticText, {})
             << row(LervLayout::InstructionText, QAccessible::StaticText, {});
    QCOMPARE(controls, expected);

    QAccessibleInterface *recording = QAccessible::queryAccessibleInterface(m_window->control(u"OLE1"));
    QVERIFY(recording->actionInterface());
    // The recording control offers the press action first.
    QCOMPARE(recording->actionInterface()->actionNames().value(0), QAccessibleActionInterface::pressAction());
}

void WindowTest::resizingKeepsPlaces()
{
    m_window->resize(1000, 800);
    // The short wait lets the resize events be handled before the rectangles are read.
    QTest::qWait(10);
    QCOMPARE(m_window->control(u"Command2")->geometry(), QRect(424, 456, 65, 49));
    m_window->resize(300, 200);
    QTest::qWait(10);
    // Shrinking the window leaves Text9 at 128 + 32 * 8 = 384 and at its full width, so the field
    // lies outside the window's rectangle.
    QCOMPARE(field(9)->geometry(), QRect(8, 384, 713, 27));
    QVERIFY(!m_window->rect().contains(field(9)->geometry()));
}

// QTEST_MAIN creates a QApplication, which the widgets need.
QTEST_MAIN(WindowTest)
#include "tst_window.moc"
