#include "lerv.h"

#include "layout.h"
#include "run_time.h"

#include <QLineEdit>
#include <QPushButton>

namespace {

constexpr QStringView AnswerFields[] = {u"Text1", u"Text2", u"Text3", u"Text4", u"Text5",
                                        u"Text6", u"Text7", u"Text8", u"Text9"};

} // namespace

Lerv::Lerv()
    : Form(LervLayout::Rows, LervLayout::ClientSize, LervLayout::Caption)
{
    connect(commandButton(u"Command2"), &QPushButton::clicked, this, &Lerv::Command2_Click);
}

void Lerv::load()
{
    ClearAnswerLines();
}

void Lerv::ClearAnswerLines()
{
    for (QStringView name : AnswerFields)
        textBox(name)->setText(QString());
}

void Lerv::Command2_Click()
{
    EndProgram();
}
