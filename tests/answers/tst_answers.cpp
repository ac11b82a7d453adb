/*
 * Checks the answer lines of a fresh Lerv window the way a learner uses them: by typing, by
 * pasting through the clipboard, by undoing and by clicking command buttons. After each action the
 * test compares the messages that a MessageWatcher read and dismissed. A line equal to its model
 * sentence must give one "bien" message titled Varnok, and the near misses in the data rows must
 * give none. Command1 must empty every line and Command5 must show the solution text. While a
 * message is open, clicks and keys must reach no control.
 */
#include "../support/end_guard.h"
#include "../support/message_watcher.h"
#include "../support/typing.h"
#include "identity.h"
#include "lerv.h"
#include "model_sentences.h"

#include <QClipboard>
#include <QLineEdit>
#include <QPushButton>
#include <QtTest>

// The answer checks and the three commands, driven as a learner drives them:
// key by key, by paste and undo, and by button clicks; every message is read
// and dismissed through the real modal window.
class AnswersTest : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test runs initTestCase once. It then runs init, each test function (once per data row)
    // and cleanup in turn, and runs cleanupTestCase last.
    void initTestCase();
    void cleanupTestCase() { EndGuard::disarm(); }
    void init();
    void cleanup();

    void typingSentenceConfirmsOnItsFullStop_data();
    void typingSentenceConfirmsOnItsFullStop();
    void everyChangeThatLeavesTheLineEqualConfirms();
    void oneDifferenceShowsNothing_data();
    void oneDifferenceShowsNothing();
    void anotherLinesSentenceShowsNothing();
    void pasteKeepsTheTextBeforeTheFirstLineBreak_data();
    void pasteKeepsTheTextBeforeTheFirstLineBreak();
    void lastOfNineLinesShowsOnlyItsOwnMessage();
    void clearEmptiesEveryLineWithoutMessage_data();
    void clearEmptiesEveryLineWithoutMessage();
    void solutionShowsWholeTextAndKeepsLines();
    void openMessageBlocksTheWindow();

private:
    // Lines are numbered from 1, so sentence() takes the model sentence at index line - 1.
    QLineEdit *field(int line) const { return m_window->textBox(AnswerLine{line}.fieldName()); }
    QPushButton *button(QStringView name) const { return m_window->commandButton(name); }
    QString sentence(int line) const { return ModelSentences[line - 1].toString(); }
    void paste(int line, const QString &text);
    QStringList lines() const;

    // init recreates both the window and the watcher for every test function, and cleanup destroys
    // them, so no state carries over from one test function to the next.
    std::unique_ptr<Lerv> m_window;
    std::unique_ptr<MessageWatcher> m_messages;
};

void AnswersTest::initTestCase()
{
    setUpRunTime(Varnok);
    // The guard is armed once here and disarmed only in cleanupTestCase, so it stays armed across
    // every test function.
    EndGuard::arm();
}

void AnswersTest::init()
{
    // Watching from before the window exists: a message during Load is read
    // and dismissed, and start() returns.
    m_messages = std::make_unique<MessageWatcher>();
    m_window = std::make_unique<Lerv>();
    m_window->start();
    // Waiting until the window is active lets the key clicks and focus changes in the tests reach
    // it.
    QVERIFY(QTest::qWaitForWindowActive(m_window.get()));
    QCOMPARE(m_messages->texts(), QStringList());
}

void AnswersTest::cleanup()
{
    m_messages.reset();
    m_window.reset();
}

// Replaces the whole line with the text through the clipboard, as one edit.
void AnswersTest::paste(int line, const QString &text)
{
    QGuiApplication::clipboard()->setText(text);
    field(line)->setFocus();
    // Ctrl+A selects the whole line first, so Ctrl+V replaces the line rather than inserting at
    // the caret.
    QTest::keyClick(field(line), Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(field(line), Qt::Key_V, Qt::ControlModifier);
}

QStringList AnswersTest::lines() const
{
    QStringList texts;
    for (int n = 1; n <= AnswerLineCount; ++n)
        texts << field(n)->text();
    return texts;
}

void AnswersTest::typingSentenceConfirmsOnItsFullStop_data()
{
    QTest::addColumn<int>("line");
    for (int n = 1; n <= AnswerLineCount; ++n)
        QTest::addRow("line %d", n) << n;
}

void AnswersTest::typingSentenceConfirmsOnItsFullStop()
{
    QFETCH(int, line);
    // The text returned here, read while the message is open, is what the watcher keeps as the
    // message's note.
    m_messages->whileOpen = [&](QMessageBox *) { return field(line)->text(); };
    const QString text = sentence(line);

    field(line)->setFocus();
    // Each model sentence is taken to end in its full stop. All the characters before it are
    // typed, and none of them may raise a message.
    typeText(field(line), text.chopped(1));
    QCOMPARE(field(line)->text(), text.chopped(1));
    QCOMPARE(m_messages->seen.size(), 0);

    QTest::keyClick(field(line), '.');
    // QTRY_COMPARE keeps processing events until the message has been seen or its timeout passes.
    QTRY_COMPARE(m_messages->seen.size(), 1);
    const MessageWatcher::Message &bien = m_messages->seen.first();
    QCOMPARE(bien.text, u"bien"_qs);
    QCOMPARE(bien.title, u"Varnok"_qs);
    QCOMPARE(bien.icon, QMessageBox::NoIcon);
    QCOMPARE(bien.buttonCount, 1);
    QVERIFY(bien.okIsDefault);
    QCOMPARE(bien.note, text); // the full stop is in the field when the message shows
    QCOMPARE(field(line)->text(), text);
}

void AnswersTest::everyChangeThatLeavesTheLineEqualConfirms()
{
    const QString text = sentence(4);
    paste(4, text);
    QTRY_COMPARE(m_messages->seen.size(), 1);

    // The short wait gives any message time to appear before the test asserts that none did; QTRY
    // cannot prove an absence.
    QTest::keyClick(field(4), Qt::Key_Space);
    QTest::qWait(10);
    QCOMPARE(m_messages->seen.size(), 1);
    QTest::keyClick(field(4), Qt::Key_Backspace);
    QTRY_COMPARE(m_messages->seen.size(), 2);

    paste(4, text); // the same sentence over the whole equal line
    QTRY_COMPARE(m_messages->seen.size(), 3);

    QTest::keyClick(field(4), 'x');
    QTest::qWait(10);
    QCOMPARE(m_messages->seen.size(), 3);
    QTest::keyClick(field(4), Qt::Key_Z, Qt::ControlModifier);
    // Undoing the 'x' restores the equal line, and that counts as a change that confirms again.
    QTRY_COMPARE(m_messages->seen.size(), 4);
    QCOMPARE(field(4)->text(), text);

    field(4)->selectAll();
    QTest::keyClick(field(4), Qt::Key_Delete);
    QTest::qWait(10);
    QCOMPARE(field(4)->text(), QString());
    // Emptying the line adds no message, so the total stays at four.
    QCOMPARE(m_messages->texts(), QStringList(4, u"bien"_qs));
}

void AnswersTest::oneDifferenceShowsNothing_data()
{
    QTest::addColumn<int>("line");
    QTest::addColumn<QString>("text");
    auto replaced = [this](int line, QString from, QString to) {
        QString text = sentence(line);
        const qsizetype at = text.indexOf(from);
        // If from is not found, the text is left equal to the sentence, and the QVERIFY in the
        // test then rejects the row.
        return at < 0 ? text : text.replace(at, from.size(), to);
    };
    const QString third = sentence(3);
    QTest::newRow("first letter in lower case") << 3 << third.at(0).toLower() + third.mid(1);
    // The character at index 5 of sentence 3 is upper-cased. If it was upper case already, the row
    // equals the sentence and the QVERIFY fails.
    QTest::newRow("a letter in upper case") << 3 << third.left(5) + third.at(5).toUpper() + third.mid(6);
    QTest::newRow("accent left out") << 3 << replaced(3, u"é"_qs, u"e"_qs);
    QTest::newRow("another accent") << 3 << replaced(3, u"é"_qs, u"è"_qs);
    // A plain e followed by a combining acute accent looks like é but has different code units. No
    // message is expected, so the comparison does no normalization.
    QTest::newRow("combining accent") << 3 << replaced(3, u"é"_qs, u"e\u0301"_qs);
    QTest::newRow("blank missing") << 3 << replaced(3, u" "_qs, QString());
    QTest::newRow("blank doubled") << 3 << replaced(3, u" "_qs, u"  "_qs);
    QTest::newRow("blank at the start") << 3 << u" "_qs + third;
    QTest::newRow("blank at the end") << 3 << third + u" "_qs;
    QTest::newRow("no-break space") << 3 << replaced(3, u" "_qs, u"\u00a0"_qs);
    QTest::newRow("typographic apostrophe") << 3 << replaced(3, u"'"_qs, u"\u2019"_qs);
    QTest::newRow("ligature for o and e") << 6 << replaced(6, u"oe"_qs, u"\u0153"_qs);
    QTest::newRow("full stop missing") << 3 << third.chopped(1);
    QTest::newRow("sentence and more") << 3 << third + u" Et puis."_qs;
    QTest::newRow("part of the sentence") << 3 << third.mid(1);
}

void AnswersTest::oneDifferenceShowsNothing()
{
    QFETCH(int, line);
    QFETCH(QString, text);
    QVERIFY(text != sentence(line));
    paste(line, text);
    QTest::qWait(10);
    QCOMPARE(field(line)->text(), text);
    QCOMPARE(m_messages->texts(), QStringList());
}

void AnswersTest::anotherLinesSentenceShowsNothing()
{
    // Each line receives every other line's sentence in turn, so each line is checked against all
    // the others.
    for (int line = 1; line <= AnswerLineCount; ++line)
        for (int other = 1; other <= AnswerLineCount; ++other)
            if (other != line)
                paste(line, sentence(other));
    QTest::qWait(10);
    QCOMPARE(m_messages->texts(), QStringList());
}

void AnswersTest::pasteKeepsTheTextBeforeTheFirstLineBreak_data()
{
    QTest::addColumn<QString>("before");
    QTest::addColumn<int>("caret");
    QTest::addColumn<QString>("pasted");
    QTest::addColumn<QString>("after");
    const QString first = sentence(1);
    for (const auto &[name, lineBreak] : {std::pair{"LF", u"\n"_qs}, {"CR", u"\r"_qs}, {"CR LF", u"\r\n"_qs},
                                          {"line separator", u"\u2028"_qs}, {"paragraph separator", u"\u2029"_qs}})
        QTest::addRow("sentence and %s", name) << QString() << 0 << first + lineBreak << first;
    QTest::newRow("sentence, LF and the next sentence")
            << QString() << 0 << first + u"\n"_qs + sentence(2) << first;
    QTest::newRow("sentence, LF and the same sentence")
            << QString() << 0 << first + u"\n"_qs + first << first;
    // The text after the caret stays where it was.
    QTest::newRow("missing words and LF in the middle of the line")
            << first.left(6) + first.mid(12) << 6 << first.mid(6, 6) + u"\nIl ne"_qs << first;
    // The caret stands where the full stop is missing. The '.' before U+2029 completes the
    // sentence, and the second '.' after the break is dropped.
    QTest::newRow("missing full stop and LF at the end of the line")
            << first.chopped(1) << int(first.size() - 1) << u".\u2029."_qs << first;
}

// Sentence 1 with a line break pasted into line 1 reads as sentence 1: one
// Change, then "bien".
void AnswersTest::pasteKeepsTheTextBeforeTheFirstLineBreak()
{
    QFETCH(QString, before);
    QFETCH(int, caret);
    QFETCH(QString, pasted);
    QFETCH(QString, after);
    field(1)->setText(before);
    field(1)->setFocus();
    field(1)->setCursorPosition(caret);
    // The spy starts after setText and the caret move, so the single change it expects comes from
    // the paste alone. That one change shows the cut text is inserted in one edit, not inserted
    // and then trimmed.
    QSignalSpy changes(field(1), &QLineEdit::textChanged);
    QGuiApplication::clipboard()->setText(pasted);
    QTest::keyClick(field(1), Qt::Key_V, Qt::ControlModifier);
    QCOMPARE(field(1)->text(), after);
    QCOMPARE(changes.count(), 1);
    QCOMPARE(changes.first().first().toString(), after);
    QTRY_COMPARE(m_messages->texts(), QStringList{u"bien"_qs});
}

void AnswersTest::lastOfNineLinesShowsOnlyItsOwnMessage()
{
    for (int line = 1; line <= AnswerLineCount; ++line) {
        paste(line, sentence(line));
        // Each line is confirmed before the next is pasted, so the count grows by exactly one per
        // line.
        QTRY_COMPARE(m_messages->seen.size(), line);
    }
    // After a further wait there must still be exactly one "bien" per line, with no extra message
    // for the earlier lines.
    QTest::qWait(20);
    QCOMPARE(m_messages->texts(), QStringList(AnswerLineCount, u"bien"_qs));
}

void AnswersTest::clearEmptiesEveryLineWithoutMessage_data()
{
    QTest::addColumn<bool>("filled");
    QTest::newRow("lines equal to their sentences") << true;
    QTest::newRow("lines already empty") << false;
}

void AnswersTest::clearEmptiesEveryLineWithoutMessage()
{
    QFETCH(bool, filled);
    if (filled) {
        for (int line = 1; line <= AnswerLineCount; ++line)
            paste(line, sentence(line));
        QTRY_COMPARE(m_messages->seen.size(), AnswerLineCount);
        // The nine confirmations are cleared, so that only messages raised by Command1 are
        // counted.
        m_messages->seen.clear();
    }
    QStringList emptied;
    for (int line = 1; line <= AnswerLineCount; ++line)
        connect(field(line), &QLineEdit::textChanged, this, [&emptied, line] { emptied << QString::number(line); });

    QTest::mouseClick(button(u"Command1"), Qt::LeftButton);
    QTest::qWait(20);
    QCOMPARE(lines(), QStringList(AnswerLineCount, QString()));
    QCOMPARE(m_messages->texts(), QStringList());
    if (filled)
        QCOMPARE(emptied, (QStringList{u"1"_qs, u"2"_qs, u"3"_qs, u"4"_qs, u"5"_qs, u"6"_qs, u"7"_qs, u"8"_qs, u"9"_qs}));
}

void AnswersTest::solutionShowsWholeTextAndKeepsLines()
{
    paste(2, sentence(2));
    paste(5, u"Mais cette"_qs);
    QTRY_COMPARE(m_messages->seen.size(), 1);
    m_messages->seen.clear();
    const QStringList before = lines();

    QTest::mouseClick(button(u"Command5"), Qt::LeftButton);
    // Two clicks must give two solution messages, so the solution can be asked for again.
    QTest::mouseClick(button(u"Command5"), Qt::LeftButton);
    QTRY_COMPARE(m_messages->seen.size(), 2);
    for (const MessageWatcher::Message &solution : std::as_const(m_messages->seen)) {
        QCOMPARE(solution.text, SolutionText.toString());
        QCOMPARE(solution.text.size(), 932);
        QCOMPARE(solution.title, u"Varnok"_qs);
        QCOMPARE(solution.icon, QMessageBox::NoIcon);
        QCOMPARE(solution.buttonCount, 1);
    }
    // Showing the solution leaves every line's text as it was.
    QCOMPARE(lines(), before);

    // The checks go on as before once the solution was seen.
    m_messages->seen.clear();
    typeText(field(5), sentence(5).mid(10));
    QTRY_COMPARE(m_messages->texts(), QStringList{u"bien"_qs});
}

void AnswersTest::openMessageBlocksTheWindow()
{
    QSignalSpy clear(button(u"Command1"), &QPushButton::clicked);
    QSignalSpy end(button(u"Command2"), &QPushButton::clicked);
    QSignalSpy solution(button(u"Command5"), &QPushButton::clicked);
    m_messages->whileOpen = [&](QMessageBox *) {
        // Through the window system, as a real click comes.
        QWindow *window = m_window->windowHandle();
        for (QStringView name : {u"Command1", u"Command2", u"Command5", u"Text8"}) {
            QWidget *control = m_window->control(name);
            // The click goes to the QWindow, so the point is the control's centre mapped into the
            // window's coordinates.
            QTest::mouseClick(window, Qt::LeftButton, {}, control->mapTo(m_window.get(), control->rect().center()));
        }
        for (Qt::Key key : {Qt::Key_X, Qt::Key_Y, Qt::Key_Backspace})
            QTest::keyClick(m_window->windowHandle(), key);
        return field(7)->text();
    };
    paste(7, sentence(7));
    QTRY_COMPARE(m_messages->seen.size(), 1);
    QCOMPARE(m_messages->seen.first().note, sentence(7));
    // None of the three buttons may emit clicked, field 7 keeps its sentence, and the keys typed
    // must not reach field 8.
    QCOMPARE(clear.count() + end.count() + solution.count(), 0);
    QCOMPARE(field(7)->text(), sentence(7));
    QCOMPARE(field(8)->text(), QString());
}

QTEST_MAIN(AnswersTest)
#include "tst_answers.moc"
