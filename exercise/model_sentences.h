#pragma once

#include <QStringView>
#include <array>

// The nine model sentences of the dictation, built in from the checked file
// data/model-sentences.txt: line n is ModelSentences[n - 1], in UTF-16 code units.
extern const std::array<QStringView, 9> ModelSentences;

// "ok=" followed by the nine sentences joined by "/": what the solution shows.
extern const QStringView SolutionText;
