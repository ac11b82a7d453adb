/*
 * Validates the model sentence file bytes. The file is split at LF into exactly nine lines. Each
 * line is decoded as UTF-8 and run first through the character rules, then through the figures of
 * its row in ModelSentenceTable. Finally, the lines are compared for repeats. Every finding goes
 * into one error list through a LineReport per line. The sentences are handed back only when that
 * list stays empty, so a caller gets nine checked, non-empty, distinct lines or none.
 */
#include "model_sentence_rules.h"

#include <QSet>
#include <QStringDecoder>

#include <algorithm>

// Row n checks line n. Letters beyond ASCII are listed sorted by code unit with repeats kept, as
// sortedLettersBeyondAscii produces them, so row 3 expects two é.
const std::array<ModelSentenceFigures, 9> ModelSentenceTable{{
    // first words            length words commas apostrophes beyond ASCII  "oe"
    {u"Il ne s'agit", 101, 21, 0, 5, u"âù", 0},
    {u"Il s'agit en", 77, 13, 1, 2, u"", 0},
    {u"L'humanité adulte", 175, 26, 1, 4, u"àçéé", 0},
    {u"Loin d'être", 110, 20, 1, 2, u"ê", 0},
    {u"Mais cette activité", 135, 22, 0, 1, u"èéî", 0},
    {u"Pour cela,", 68, 10, 1, 0, u"é", 1},
    {u"D'où la", 60, 8, 1, 3, u"èéééù", 0},
    {u"La civilisation de", 114, 16, 0, 3, u"ééé", 0},
    {u"Ce ne sera", 81, 13, 1, 1, u"é", 0},
}};

namespace {

// Compared with the raw bytes before any decoding.
constexpr QByteArrayView ByteOrderMark = "\xEF\xBB\xBF";
// The only letters above U+007F that checkCharacters accepts; capitals such as É fall outside and
// get a Letter error.
constexpr QStringView LettersBeyondAscii = u"àâçèéêîù";

QString codePoint(char16_t c)
{
    // Four hex digits, upper-cased: 0xe9 gives "U+00E9".
    return QStringLiteral("U+%1").arg(uint(c), 4, 16, QLatin1Char('0')).toUpper();
}

QString shown(char16_t c)
{
    // For é this gives "é" (U+00E9), naming the character and its code point.
    return QStringLiteral("\"%1\" (%2)").arg(QChar(c), codePoint(c));
}

bool isCombiningMark(char16_t c)
{
    switch (QChar::category(c)) {
    case QChar::Mark_NonSpacing:
    case QChar::Mark_SpacingCombining:
    case QChar::Mark_Enclosing:
        return true;
    default:
        return false;
    }
}

// Collects the errors of one line: each kind of fault once, at its first column.
class LineReport
{
public:
    // Holds a reference to the shared error list, so the report must not outlive it; each line
    // gets a fresh report and so its own set of seen messages.
    LineReport(int line, QList<ModelSentenceError> &errors) : m_line(line), m_errors(errors) {}

    void add(SentenceRule rule, const QString &what, int column = 0)
    {
        // Deduplicates by message text, not by rule: a second "two blanks in a row" on the line is
        // dropped, while œ and Œ give two ligature messages because the character is part of the
        // text.
        if (m_seen.contains(what))
            return;
        m_seen.insert(what);
        const QString where = column > 0 ? QStringLiteral("line %1, column %2: ").arg(m_line).arg(column)
                                         : QStringLiteral("line %1: ").arg(m_line);
        m_errors.append({m_line, rule, where + what});
    }

private:
    int m_line;
    QList<ModelSentenceError> &m_errors;
    QSet<QString> m_seen;
};

// Called only for a blank at index i. It may report the beginning of the line and still go on to
// test the next character.
void checkBlank(QStringView s, qsizetype i, LineReport &report)
{
    const int column = int(i) + 1;
    if (i == 0)
        report.add(SentenceRule::Blank, QStringLiteral("blank at the beginning of the line"), column);
    // Returning here keeps s[i + 1] inside the line; a line of one blank gets both the beginning
    // and the end message.
    if (i == s.size() - 1) {
        report.add(SentenceRule::Blank, QStringLiteral("blank at the end of the line"), column);
        return;
    }
    const QChar next = s[i + 1];
    // Only the blank that starts a run is tested against its successor, and dedup keeps just the
    // first run of the line.
    if (next == u' ')
        report.add(SentenceRule::Blank, QStringLiteral("two blanks in a row"), column);
    else if (next == u',')
        report.add(SentenceRule::Blank, QStringLiteral("blank before a comma"), column);
    else if (next == u'.')
        report.add(SentenceRule::Blank, QStringLiteral("blank before the full stop"), column);
}

// Rules on single characters and on the places of blanks and punctuation.
void checkCharacters(QStringView s, LineReport &report)
{
    // Bounds-checked so the comma and apostrophe rules can probe neighbours at the line's edges; a
    // position outside the line counts as no letter.
    const auto letterAt = [s](qsizetype i) { return i >= 0 && i < s.size() && s[i].isLetter(); };

    // The branches are tried in order, so each code unit gets one classification. The specific
    // faults come before the broad range tests, so U+2019 gets its own advice rather than the
    // outside U+0020..U+00FF message.
    for (qsizetype i = 0; i < s.size(); ++i) {
        const char16_t c = s[i].unicode();
        const int column = int(i) + 1;
        if (c == u'\u2019') {
            report.add(SentenceRule::TypographicApostrophe,
                       QStringLiteral("typographic apostrophe U+2019; write the apostrophe as U+0027 (')"),
                       column);
        } else if (c == u'\u00a0') {
            report.add(SentenceRule::NoBreakSpace,
                       QStringLiteral("no-break space U+00A0; separate words by the blank U+0020"), column);
        } else if (c == u'\u0153' || c == u'\u0152') {
            report.add(SentenceRule::Ligature,
                       QStringLiteral("ligature %1; write the two letters o and e").arg(shown(c)), column);
        } else if (isCombiningMark(c)) {
            report.add(SentenceRule::CombiningMark,
                       QStringLiteral("combining mark %1; write each accented letter as one precomposed "
                                      "character")
                               .arg(codePoint(c)),
                       column);
        } else if (c == u'\r') {
            // Reported with the line end.
        } else if (c < 0x20 || c == 0x7f) {
            report.add(SentenceRule::Control,
                       QStringLiteral("control character %1 (no tab, line break or other control)")
                               .arg(codePoint(c)),
                       column);
        } else if (c >= 0x80 && c <= 0x9f) {
            // Together with the tests above, this and the next branch leave only U+0020..U+007E
            // and U+00A1..U+00FF for the rules below.
            report.add(SentenceRule::CodeUnit,
                       QStringLiteral("%1 is not a character of Windows-1252").arg(codePoint(c)), column);
        } else if (c > 0xff) {
            report.add(SentenceRule::CodeUnit,
                       QStringLiteral("%1 is outside U+0020..U+00FF").arg(codePoint(c)), column);
        } else if (c >= u'0' && c <= u'9') {
            report.add(SentenceRule::Digit, QStringLiteral("digit \"%1\"").arg(QChar(c)), column);
        } else if (c == u' ') {
            checkBlank(s, i, report);
        } else if (c == u',') {
            // Both sides are tested separately: in "x ,y" the blank reports a blank before a
            // comma, and the comma reports both of its own messages.
            if (!letterAt(i - 1))
                report.add(SentenceRule::Comma, QStringLiteral("comma not directly after a letter"), column);
            // A comma as the last character fails here, since there is no next character.
            if (i + 1 >= s.size() || s[i + 1] != u' ')
                report.add(SentenceRule::Comma, QStringLiteral("comma not followed by a blank"), column);
        } else if (c == u'\'') {
            // An apostrophe at either edge of the line fails, because letterAt treats outside the
            // line as no letter.
            if (!letterAt(i - 1) || !letterAt(i + 1))
                report.add(SentenceRule::Apostrophe, QStringLiteral("apostrophe not between two letters"),
                           column);
        } else if (c == u'.') {
            // Only the last character may be a full stop; a line that is just "." gets "not
            // directly after a letter" and, below, the missing capital.
            if (i != s.size() - 1)
                report.add(SentenceRule::FullStop,
                           QStringLiteral("full stop before the end of the line (one sentence per line)"),
                           column);
            else if (!letterAt(i - 1))
                report.add(SentenceRule::FullStop, QStringLiteral("full stop not directly after a letter"),
                           column);
        } else if (QChar::isLetter(c)) {
            // Upper-case letters beyond ASCII fail here and, when not first, also fail the Capital
            // test below.
            if (c > 0x7f && !LettersBeyondAscii.contains(QChar(c)))
                report.add(SentenceRule::Letter,
                           QStringLiteral("letter %1; beyond ASCII only the lower-case letters "
                                          "à â ç è é ê î ù are allowed")
                                   .arg(shown(c)),
                           column);
            // Index 0 is left to the test after the loop, which demands a capital there.
            if (i > 0 && QChar::isUpper(c))
                report.add(SentenceRule::Capital,
                           QStringLiteral("capital letter %1 after the first character").arg(shown(c)),
                           column);
        } else {
            // Reached by everything else in the allowed range that is not a letter, such as ';',
            // '?' or '«'.
            report.add(SentenceRule::Punctuation,
                       QStringLiteral("punctuation or symbol %1; only the comma, the full stop and the "
                                      "apostrophe are allowed")
                               .arg(shown(c)),
                       column);
        }
    }

    // s is non-empty here, because checkModelSentences skips empty lines before calling, so
    // front() and back() are valid.
    if (!QChar::isUpper(s.front().unicode()))
        report.add(SentenceRule::Capital, QStringLiteral("does not begin with a capital letter"), 1);
    // Reported without a column, as a fault of the whole line, and separate from the full-stop
    // messages of the loop, so both can appear.
    if (s.back() != u'.')
        report.add(SentenceRule::FullStop, QStringLiteral("does not end with a full stop"));
}

// Collects every letter above U+007F with repeats and sorts by code unit so it compares directly
// with the table: "éèé" becomes "èéé".
QString sortedLettersBeyondAscii(QStringView s)
{
    QString letters;
    for (QChar c : s) {
        if (c.unicode() > 0x7f && c.isLetter())
            letters.append(c);
    }
    std::sort(letters.begin(), letters.end());
    return letters;
}

// what is read as Latin-1, so callers pass plain ASCII.
void checkCount(LineReport &report, SentenceRule rule, const char *what, qsizetype found, int expected)
{
    if (found != expected)
        report.add(rule, QStringLiteral("has %1 %2; the table has %3")
                                 .arg(found)
                                 .arg(QLatin1String(what))
                                 .arg(expected));
}

// The figures of the line's own row of the table.
void checkFigures(QStringView s, const ModelSentenceFigures &figures, LineReport &report)
{
    // An exact, case-sensitive prefix test on the decoded text.
    if (!s.startsWith(figures.firstWords))
        report.add(SentenceRule::FirstWords,
                   QStringLiteral("does not begin with \"%1\"").arg(figures.firstWords));
    // Measured on the decoded text, so an é that takes two bytes in the file counts as one.
    if (s.size() != figures.length)
        report.add(SentenceRule::Length, QStringLiteral("is %1 code units long; the table has %2")
                                                 .arg(s.size())
                                                 .arg(figures.length));
    // Blanks plus one equal the words only because the character rules reject leading, trailing
    // and doubled blanks: "Ce ne sera." has two blanks and counts three.
    checkCount(report, SentenceRule::Words, "words", s.count(u' ') + 1, figures.words);
    checkCount(report, SentenceRule::Commas, "commas", s.count(u','), figures.commas);
    checkCount(report, SentenceRule::Apostrophes, "apostrophes (U+0027)", s.count(u'\''),
               figures.apostrophes);
    const QString beyond = sortedLettersBeyondAscii(s);
    if (beyond != figures.lettersBeyondAscii)
        report.add(SentenceRule::LettersBeyondAscii,
                   QStringLiteral("letters beyond ASCII are \"%1\"; the table has \"%2\"")
                           .arg(beyond, figures.lettersBeyondAscii));
    // Case-sensitive and non-overlapping: only lower-case "o" directly followed by lower-case "e"
    // counts.
    const qsizetype oePairs = s.count(u"oe");
    if (oePairs != figures.oePairs)
        report.add(SentenceRule::LettersOE,
                   QStringLiteral("holds the letters \"oe\" side by side %1 times; the table has %2")
                           .arg(oePairs)
                           .arg(figures.oePairs));
}

} // namespace

ModelSentenceCheck checkModelSentences(QByteArrayView file)
{
    ModelSentenceCheck result;
    QList<ModelSentenceError> &errors = result.errors;

    if (file.startsWith(ByteOrderMark)) {
        errors.append({1, SentenceRule::ByteOrderMark,
                       QStringLiteral("line 1: the file begins with a byte-order mark; save it as UTF-8 "
                                      "without one")});
        file = file.sliced(ByteOrderMark.size());
    }

    QList<QByteArrayView> lines;
    qsizetype start = 0;
    // Each LF ends a line, so a final LF adds no empty line, while "a\n\nb\n" gives three lines,
    // the second one empty.
    for (qsizetype lf = file.indexOf('\n'); lf >= 0; lf = file.indexOf('\n', start)) {
        lines.append(file.sliced(start, lf - start));
        start = lf + 1;
    }
    // Bytes after the last LF still form a counted line; an empty file gives zero lines.
    if (start < file.size()) {
        lines.append(file.sliced(start));
        errors.append({int(lines.size()), SentenceRule::FinalLineFeed,
                       QStringLiteral("line %1: the last line does not end with LF").arg(lines.size())});
    }
    // With the wrong count no line is checked, since lines could not be matched to rows; a file
    // ending in "\n\n" has one line too many.
    if (lines.size() != qsizetype(ModelSentenceTable.size())) {
        errors.append({0, SentenceRule::LineCount,
                       QStringLiteral("the file holds %1 lines; it must hold nine, one sentence per line "
                                      "ended by LF")
                               .arg(lines.size())});
        return result;
    }

    std::array<QString, 9> sentences;
    for (int n = 1; n <= 9; ++n) {
        LineReport report(n, errors);
        QByteArrayView bytes = lines[n - 1];
        // CR is stripped before decoding, so a CR LF file gets one line-end error per line and is
        // otherwise checked normally.
        if (bytes.endsWith('\r')) {
            report.add(SentenceRule::LineEnd, QStringLiteral("ends with CR LF; end each line with LF alone"));
            bytes.chop(1);
        }
        // Any other CR stays in the text; checkCharacters passes over it, so it is reported only
        // here.
        if (bytes.contains('\r'))
            report.add(SentenceRule::LineEnd,
                       QStringLiteral("holds a carriage return (CR); end each line with LF alone"));

        // Keep a byte-order mark inside the text, so that it is reported.
        QStringDecoder decoder(QStringDecoder::Utf8,
                               QStringDecoder::Flag::Stateless | QStringDecoder::Flag::ConvertInitialBom);
        // A fresh decoder per line keeps errors from carrying over; a mark kept this way becomes
        // U+FEFF and fails later as outside U+0020..U+00FF.
        const QString s = decoder.decode(bytes);
        // An undecodable line gets no further checks and stays empty in sentences, which also
        // keeps it out of the repeat test.
        if (decoder.hasError()) {
            report.add(SentenceRule::Utf8, QStringLiteral("is not valid UTF-8"));
            continue;
        }
        if (s.isEmpty()) {
            report.add(SentenceRule::Empty, QStringLiteral("is empty"));
            continue;
        }
        // Character rules run before the figures, and a line can collect errors from both.
        checkCharacters(s, report);
        checkFigures(s, ModelSentenceTable[n - 1], report);
        // Stored even when the line has errors; the array is handed out only when the whole list
        // is empty.
        sentences[n - 1] = s;
    }

    for (int later = 1; later < 9; ++later) {
        for (int earlier = 0; earlier < later; ++earlier) {
            // Skipped lines stay empty, so they never count as repeats.
            if (!sentences[later].isEmpty() && sentences[later] == sentences[earlier]) {
                errors.append({later + 1, SentenceRule::Repeated,
                               QStringLiteral("line %1: equals line %2").arg(later + 1).arg(earlier + 1)});
                break;
            }
        }
    }

    // Any error at all, even one about the byte-order mark or line ends, leaves sentences as nine
    // empty strings.
    if (errors.isEmpty())
        result.sentences = sentences;
    return result;
}
