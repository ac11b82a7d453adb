#pragma once

#include <QString>

// AnswerLine n (1 to 9) binds the answer field Text<n> to sentence n of
// ModelSentences. A line is only ever compared with its own sentence.
struct AnswerLine {
    int number;

    QString fieldName() const { return QStringLiteral("Text%1").arg(number); }
};

inline constexpr int AnswerLineCount = 9;

// True when the text equals the line's model sentence code unit for code unit:
// nothing is trimmed, case-folded or normalised first.
bool matchesModelSentence(AnswerLine line, QStringView text);
