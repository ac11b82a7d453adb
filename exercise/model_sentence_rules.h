#pragma once

#include <QByteArrayView>
#include <QList>
#include <QString>
#include <QStringView>
#include <array>

// The figures each of the nine model sentences must have. The wording lives in
// data/model-sentences.txt; these figures let the build verify it.
struct ModelSentenceFigures {
    QStringView firstWords;
    int length;                     // UTF-16 code units, full stop included
    int words;                      // runs between blanks
    int commas;
    int apostrophes;                // U+0027
    QStringView lettersBeyondAscii; // every occurrence, in ascending order
    int oePairs;                    // the letters "o" and "e" side by side
};

extern const std::array<ModelSentenceFigures, 9> ModelSentenceTable;

// What a sentence file can break; one error names one of these.
enum class SentenceRule {
    ByteOrderMark,
    LineEnd,          // CR LF or a lone CR
    FinalLineFeed,    // the last line lacks its LF
    Utf8,
    LineCount,
    Empty,
    Repeated,         // two lines are equal
    CodeUnit,         // outside U+0020..U+00FF, or not in Windows-1252
    TypographicApostrophe,
    NoBreakSpace,
    Ligature,         // œ in place of the letters o and e
    CombiningMark,
    Control,
    Digit,
    Capital,
    Blank,
    Punctuation,      // anything but , . '
    FullStop,
    Comma,
    Apostrophe,       // U+0027 not between two letters
    Letter,           // a letter beyond ASCII that is not allowed
    FirstWords,
    Length,
    Words,
    Commas,
    Apostrophes,
    LettersBeyondAscii,
    LettersOE,
};

struct ModelSentenceError {
    int line;          // 1-based; 0 for the file as a whole
    SentenceRule rule;
    QString text;      // plain words, beginning with the line
};

struct ModelSentenceCheck {
    std::array<QString, 9> sentences; // filled only when there is no error
    QList<ModelSentenceError> errors;

    bool ok() const { return errors.isEmpty(); }
};

// Checks the bytes of a sentence file: UTF-8 without byte-order mark, nine
// lines each ended by LF, each line obeying the sentence rules and the figures
// of its row of ModelSentenceTable.
ModelSentenceCheck checkModelSentences(QByteArrayView file);
