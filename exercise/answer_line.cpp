/*
 * Looks up sentence number minus one and compares exactly.
 */
#include "answer_line.h"

#include "model_sentences.h"

bool matchesModelSentence(AnswerLine line, QStringView text)
{
    return text == ModelSentences[line.number - 1];
}
