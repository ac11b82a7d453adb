/*
 * Tests the checker and the generator for the nine model sentences. checkModelSentences runs on
 * the real sentence file and on copies of it that each carry one planted fault; each fault must be
 * reported at its line under the expected rule, and no sentence may be handed back. The helpers in
 * the anonymous namespace build those copies: they split the real file into lines, change one line
 * and join the lines again with a final LF. The other slots compare the built-in ModelSentences,
 * ModelSentenceTable and SolutionText with the file. They also run the EMBED_MODEL_SENTENCES tool
 * as a separate process on good, bad and missing input.
 */
#include "model_sentence_rules.h"
#include "model_sentences.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <algorithm>

// Lets SentenceRule serve as a column type in the QTest data table of
// badFileNamesLineAndRule_data.
Q_DECLARE_METATYPE(SentenceRule)

namespace {

QByteArray readFile(const QString &path)
{
    QFile file(path);
    // A file that cannot be opened stops the whole test program through qFatal instead of failing
    // one test, because every helper below builds on the file's bytes.
    if (!file.open(QIODevice::ReadOnly))
        qFatal("cannot read %s", qPrintable(path));
    return file.readAll();
}

QByteArray realFile()
{
    // The path comes from the MODEL_SENTENCE_FILE macro, which must be defined when this test is
    // compiled.
    return readFile(QStringLiteral(MODEL_SENTENCE_FILE));
}

QList<QByteArray> realLines()
{
    // Splitting a file that ends in LF gives one empty last element: "a\nb\n" becomes ["a", "b",
    // ""]. If the file had no final LF, removeLast would drop the real last line instead.
    QList<QByteArray> lines = realFile().split('\n');
    lines.removeLast(); // after the final LF
    return lines;
}

QByteArray fileOf(const QList<QByteArray> &lines)
{
    // Undoes realLines: fileOf(realLines()) gives back the real file, provided that file ends in
    // LF.
    return lines.join('\n') + '\n';
}

// The real file with the first `from` of line n replaced by `to`: one fault at
// a known place. Each `from` is something the line is bound to hold.
QByteArray withChange(int n, QByteArrayView from, QByteArrayView to)
{
    QList<QByteArray> lines = realLines();
    // n counts from 1, like the line numbers the data rows expect the checker to report.
    QByteArray &line = lines[n - 1];
    // Only the first occurrence is changed. A `from` the line lacks stops the program, so a row
    // can never test an unchanged file by accident.
    const qsizetype at = line.indexOf(from);
    if (at < 0)
        qFatal("line %d holds no \"%s\"", n, from.data());
    line.replace(at, from.size(), to);
    return fileOf(lines);
}

QByteArray withLine(int n, const QByteArray &text)
{
    QList<QByteArray> lines = realLines();
    lines[n - 1] = text;
    return fileOf(lines);
}

QString listed(const QList<ModelSentenceError> &errors)
{
    QStringList texts;
    for (const ModelSentenceError &error : errors)
        texts.append(error.text);
    // One error text per line, shown as the failure message of QVERIFY2.
    return texts.join(u'\n');
}

} // namespace

class ModelSentencesTest : public QObject
{
    Q_OBJECT

private slots:
    void realFilePasses();
    void badFileNamesLineAndRule_data();
    void badFileNamesLineAndRule();
    void builtInSentencesEqualTheFile();
    void solutionTextIsTheJoin();
    void generatorWritesTheTableForTheRealFile();
    void generatorStopsOnABadFile();
    void generatorStopsOnAMissingFile();
};

void ModelSentencesTest::realFilePasses()
{
    const ModelSentenceCheck check = checkModelSentences(realFile());
    QVERIFY2(check.ok(), qPrintable(listed(check.errors)));
    qsizetype total = 0;
    for (const QString &sentence : check.sentences)
        total += sentence.size();
    // The nine sentences' UTF-16 lengths add up to 921; solutionTextIsTheJoin builds its total of
    // 932 on this number.
    QCOMPARE(total, 921);
}

void ModelSentencesTest::badFileNamesLineAndRule_data()
{
    // Each row is a faulty file, the line the fault must be reported at (0 when the fault belongs
    // to no one line) and the rule it breaks.
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<int>("line");
    QTest::addColumn<SentenceRule>("rule");

    using enum SentenceRule;
    const QByteArray real = realFile();
    QList<QByteArray> eightLines = realLines();
    // Dropping the ninth line leaves eight lines, a LineCount fault with no line of its own.
    eightLines.removeLast();
    QList<QByteArray> repeated = realLines();
    repeated[1] = repeated[0];

    // The form of the file.
    QTest::addRow("byte-order mark") << "\xEF\xBB\xBF" + real << 1 << ByteOrderMark;
    QTest::addRow("CR LF line ends") << QByteArray(real).replace("\n", "\r\n") << 1 << LineEnd;
    QTest::addRow("lone CR") << withChange(2, " ", "\r") << 2 << LineEnd;
    // chopped(1) removes only the final LF, so the fault lies at the last line, 9.
    QTest::addRow("missing final LF") << real.chopped(1) << 9 << FinalLineFeed;
    QTest::addRow("eight lines") << fileOf(eightLines) << 0 << LineCount;
    // The added LF makes an empty tenth line, which counts against LineCount and not against
    // Empty.
    QTest::addRow("empty line after the ninth") << real + '\n' << 0 << LineCount;
    QTest::addRow("empty file") << QByteArray() << 0 << LineCount;
    QTest::addRow("invalid UTF-8") << withChange(8, "é", "\xE9") << 8 << Utf8;
    QTest::addRow("empty line") << withLine(5, {}) << 5 << Empty;
    QTest::addRow("two equal lines") << fileOf(repeated) << 2 << Repeated;

    // Characters that look right but are other code units.
    QTest::addRow("typographic apostrophe") << withChange(3, "'", "\u2019") << 3 << TypographicApostrophe;
    QTest::addRow("no-break space") << withChange(4, " ", "\u00a0") << 4 << NoBreakSpace;
    QTest::addRow("ligature oe") << withChange(6, "oe", "\u0153") << 6 << Ligature;
    QTest::addRow("combining accent") << withChange(5, "é", "e\u0301") << 5 << CombiningMark;
    QTest::addRow("euro sign") << withChange(8, "é", "\u20ac") << 8 << CodeUnit;
    // The euro sign and U+0085 must both come out as CodeUnit.
    QTest::addRow("C1 control, not Windows-1252") << withChange(8, "é", "\u0085") << 8 << CodeUnit;
    QTest::addRow("tab") << withChange(7, " ", "\t") << 7 << Control;
    QTest::addRow("digit") << withChange(9, "e", "3") << 9 << Digit;
    QTest::addRow("letter beyond the eight") << withChange(9, "é", "ë") << 9 << Letter;

    // Places of capitals, blanks and punctuation.
    QTest::addRow("second capital") << withChange(1, "l", "L") << 1 << Capital;
    QTest::addRow("blank at the start") << withChange(2, "I", " I") << 2 << Blank;
    QTest::addRow("blank at the end") << withChange(3, ".", ". ") << 3 << Blank;
    QTest::addRow("doubled blank") << withChange(4, " ", "  ") << 4 << Blank;
    // A blank moved in front of the comma must be reported as Blank, not as Comma.
    QTest::addRow("blank before a comma") << withChange(2, ", ", " ,") << 2 << Blank;
    QTest::addRow("comma without its blank") << withChange(6, ", ", ",") << 6 << Comma;
    QTest::addRow("apostrophe before a blank") << withChange(5, "'", "' ") << 5 << Apostrophe;
    QTest::addRow("hyphen") << withChange(6, " ", "-") << 6 << Punctuation;
    QTest::addRow("full stop inside") << withChange(2, " ", ".") << 2 << FullStop;
    QTest::addRow("no full stop") << withChange(7, ".", "") << 7 << FullStop;

    // The figures of the table.
    QTest::addRow("other first words") << withChange(4, "Loin", "Lion") << 4 << FirstWords;
    QTest::addRow("wrong length") << withChange(9, ".", "s.") << 9 << Length;
    // A blank turned into x joins two words and leaves the length as it was.
    QTest::addRow("wrong word count") << withChange(3, " ", "x") << 3 << Words;
    QTest::addRow("wrong comma count") << withChange(9, ",", "x") << 9 << Commas;
    QTest::addRow("wrong apostrophe count") << withChange(2, "'", "x") << 2 << Apostrophes;
    QTest::addRow("accent missing") << withChange(7, "è", "e") << 7 << LettersBeyondAscii;
    QTest::addRow("letters oe apart") << withChange(6, "oe", "oa") << 6 << LettersOE;
}

void ModelSentencesTest::badFileNamesLineAndRule()
{
    QFETCH(QByteArray, file);
    QFETCH(int, line);
    QFETCH(SentenceRule, rule);

    const ModelSentenceCheck check = checkModelSentences(file);
    // A failing check may still hold sentence slots, but all of them must be empty.
    QVERIFY(!check.ok());
    for (const QString &sentence : check.sentences)
        QVERIFY(sentence.isEmpty());

    const auto isExpected = [&](const ModelSentenceError &e) { return e.line == line && e.rule == rule; };
    // Other errors may be reported as well; the test asks only that the expected line and rule
    // pair is among them.
    const auto found = std::find_if(check.errors.cbegin(), check.errors.cend(), isExpected);
    QVERIFY2(found != check.errors.cend(), qPrintable(listed(check.errors)));
    if (line > 0)
        QVERIFY2(found->text.startsWith(QStringLiteral("line %1").arg(line)), qPrintable(found->text));
}

void ModelSentencesTest::builtInSentencesEqualTheFile()
{
    const QList<QByteArray> lines = realLines();
    QCOMPARE(lines.size(), 9);
    for (int n = 1; n <= 9; ++n) {
        // The built-in text must equal the file's line decoded from UTF-8, and its QString size
        // must equal the table's length for that line.
        QCOMPARE(ModelSentences[n - 1], QString::fromUtf8(lines[n - 1]));
        QCOMPARE(ModelSentences[n - 1].size(), ModelSentenceTable[n - 1].length);
    }
}

void ModelSentencesTest::solutionTextIsTheJoin()
{
    // 932 = 921 characters of sentences + 3 for "ok=" + 8 slashes between nine sentences.
    QCOMPARE(SolutionText.size(), 932);
    QString join = QStringLiteral("ok=");
    for (int n = 1; n <= 9; ++n) {
        if (n > 1)
            join += u'/';
        join += ModelSentences[n - 1];
    }
    QCOMPARE(SolutionText, join);

    QVERIFY(SolutionText.startsWith(u"ok="));
    // Splitting back into exactly nine pieces proves that no sentence contains '/'; the single '='
    // counted below proves the same for '='.
    const QList<QStringView> pieces = SolutionText.sliced(3).split(u'/');
    QCOMPARE(pieces.size(), 9);
    for (int n = 1; n <= 9; ++n)
        QCOMPARE(pieces[n - 1], ModelSentences[n - 1]);
    QCOMPARE(SolutionText.count(u'='), 1);
    // The text ends with the ninth sentence's full stop.
    QCOMPARE(SolutionText.back(), QChar(u'.'));
}

void ModelSentencesTest::generatorWritesTheTableForTheRealFile()
{
    QTemporaryDir dir;
    const QString output = dir.filePath(QStringLiteral("model_sentences.cpp"));
    QProcess tool;
    // The tool gets the input path and then the output path; waitForFinished waits at most its
    // default of 30 seconds.
    tool.start(QStringLiteral(EMBED_MODEL_SENTENCES), {QStringLiteral(MODEL_SENTENCE_FILE), output});
    QVERIFY(tool.waitForFinished());
    QCOMPARE(tool.exitStatus(), QProcess::NormalExit);
    QVERIFY2(tool.exitCode() == 0, tool.readAllStandardError().constData());
    const QByteArray source = readFile(output);
    QVERIFY(source.contains("ModelSentences"));
    // The generated source must carry the same length of 932 that solutionTextIsTheJoin checks.
    QVERIFY(source.contains("SolutionText{Solution, 932}"));
    // Only ASCII, so the compiler's source encoding cannot change the table.
    QVERIFY(std::all_of(source.cbegin(), source.cend(), [](char c) { return uchar(c) < 0x80; }));
}

void ModelSentencesTest::generatorStopsOnABadFile()
{
    QTemporaryDir dir;
    const QString input = dir.filePath(QStringLiteral("model-sentences.txt"));
    const QString output = dir.filePath(QStringLiteral("model_sentences.cpp"));
    QFile bad(input);
    QVERIFY(bad.open(QIODevice::WriteOnly));
    bad.write(withChange(3, "'", "\u2019"));
    bad.close();
    QFile stale(output); // from an earlier, good build
    QVERIFY(stale.open(QIODevice::WriteOnly));
    stale.close();

    QProcess tool;
    tool.start(QStringLiteral(EMBED_MODEL_SENTENCES), {input, output});
    QVERIFY(tool.waitForFinished());
    QCOMPARE(tool.exitStatus(), QProcess::NormalExit);
    QCOMPARE_NE(tool.exitCode(), 0);
    const QString message = QString::fromUtf8(tool.readAllStandardError());
    // The message must point at the line and column and name the code point.
    QVERIFY2(message.contains(QStringLiteral("line 3, column")) && message.contains(QStringLiteral("U+2019")),
             qPrintable(message));
    // An output left from before must be gone after a failed run, not left in place.
    QVERIFY(!QFile::exists(output));
}

void ModelSentencesTest::generatorStopsOnAMissingFile()
{
    QTemporaryDir dir;
    const QString input = dir.filePath(QStringLiteral("none.txt"));
    const QString output = dir.filePath(QStringLiteral("model_sentences.cpp"));
    QProcess tool;
    tool.start(QStringLiteral(EMBED_MODEL_SENTENCES), {input, output});
    QVERIFY(tool.waitForFinished());
    // A missing input must fail with a message that names the path, and no output may be created.
    QCOMPARE_NE(tool.exitCode(), 0);
    QVERIFY(QString::fromUtf8(tool.readAllStandardError()).contains(input));
    QVERIFY(!QFile::exists(output));
}

// Runs the tests with a QCoreApplication only. The .moc include is needed because the Q_OBJECT
// class is declared in this .cpp file.
QTEST_GUILESS_MAIN(ModelSentencesTest)
#include "tst_model_sentences.moc"
