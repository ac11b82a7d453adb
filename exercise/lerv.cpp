/*
 * Builds the exercise window from the stored layout and connects its events: each of the nine
 * answer fields sends its changes to Text_Change, which shows "bien" on an exact match, and the
 * three buttons show the solution, clear the lines or end the program.
 */
#include "lerv.h"

#include "accessible_texts.h"
#include "layout.h"
#include "message.h"
#include "model_sentences.h"
#include "run_time.h"

#include <QLineEdit>
#include <QPushButton>

Lerv::Lerv()
    : Form(LervLayout::Rows, LervLayout::ClientSize, LervLayout::Caption)
{
    for (int n = 1; n <= AnswerLineCount; ++n) {
        const AnswerLine line{n};
        // The lambda captures line by value, so each connection checks its own field against its
        // own sentence.
        connect(textBox(line.fieldName()), &QLineEdit::textChanged, this, [this, line] { Text_Change(line); });
    }
    connect(commandButton(u"Command5"), &QPushButton::clicked, this, &Lerv::Command5_Click);
    connect(commandButton(u"Command1"), &QPushButton::clicked, this, &Lerv::Command1_Click);
    connect(commandButton(u"Command2"), &QPushButton::clicked, this, &Lerv::Command2_Click);

    setAccessibleDescription(LervAccessibleTexts::WindowDescription);
    for (int n = 1; n <= AnswerLineCount; ++n) {
        QLineEdit *field = textBox(AnswerLine{n}.fieldName());
        field->setAccessibleName(LervAccessibleTexts::lineName(n));
        field->setAccessibleDescription(LervAccessibleTexts::lineDescription(n));
    }
    control(u"OLE1")->setAccessibleName(LervAccessibleTexts::RecordingName);
    control(u"OLE1")->setAccessibleDescription(LervAccessibleTexts::RecordingDescription);
}

void Lerv::load()
{
    ClearAnswerLines();
}

void Lerv::ClearAnswerLines()
{
    for (int n = 1; n <= AnswerLineCount; ++n)
        textBox(AnswerLine{n}.fieldName())->setText(QString());
}

// Change of Text1 to Text9: the whole line against its model sentence.
void Lerv::Text_Change(AnswerLine line)
{
    // Checked on every change, so the message comes each time an edit makes the whole line equal
    // its sentence; a partial match says nothing.
    if (matchesModelSentence(line, textBox(line.fieldName())->text()))
        ShowMessage(QStringLiteral("bien"));
}

// "Lösung dictée"
void Lerv::Command5_Click()
{
    ShowMessage(SolutionText.toString());
}

// "Löschen"
void Lerv::Command1_Click()
{
    // Clearing also fires textChanged; the empty text never matches, because the build rejects
    // empty sentences.
    ClearAnswerLines();
}

// "Ende"
void Lerv::Command2_Click()
{
    EndProgram();
}
