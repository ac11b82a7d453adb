#pragma once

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
    void Command2_Click();
};
