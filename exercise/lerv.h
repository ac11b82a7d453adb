#pragma once

#include "answer_line.h"
#include "form.h"

// The exercise window: its stored layout and the handlers of its events.
class Lerv : public Form
{
    Q_OBJECT

public:
    Lerv();

    void ClearAnswerLines();

protected:
    void load() override;

private:
    void Text_Change(AnswerLine line);
    void Command5_Click();
    void Command1_Click();
    void Command2_Click();
};
