// Sets the text of an answer field again and again, for counting with
// callgrind the instructions of each Change: the text alternates between
// two 175-character lines that differ from the longest model sentence only
// in their last character, so each check compares every code unit and no
// message is shown.
//
//   change_check exercise N   Text3 of the exercise window, whose Change
//                             checks the line against its sentence
//   change_check plain N      a bare QLineEdit with no handler: the baseline
//
// Counted with --toggle-collect on Lerv::Text_Change (the handler) or on
// QLineEdit::setText (the whole change, handler included).

#include "lerv.h"
#include "model_sentences.h"

#include <QApplication>
#include <QLineEdit>

#include <cstdio>
#include <cstring>
#include <limits>
#include <memory>

__attribute__((noinline)) void changeText(QLineEdit *field, const QString (&texts)[2], int count)
{
    for (int i = 0; i < count; ++i)
        field->setText(texts[i % 2]);
}

int main(int argc, char *argv[])
{
    const char *mode = argc > 1 ? argv[1] : "";
    const int count = argc > 2 ? std::atoi(argv[2]) : 0;
    const bool exercise = std::strcmp(mode, "exercise") == 0;
    if ((!exercise && std::strcmp(mode, "plain") != 0) || count < 1) {
        std::fprintf(stderr, "usage: %s exercise|plain N\n", argv[0]);
        return 2;
    }
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);

    const QString sentence = ModelSentences[2].toString();
    QString texts[2] = {sentence, sentence};
    texts[0].back() = u'x';
    texts[1].back() = u'y';

    QLineEdit *field = nullptr;
    std::unique_ptr<QWidget> window;
    if (exercise) {
        auto exerciseWindow = std::make_unique<Lerv>();
        field = exerciseWindow->textBox(u"Text3");
        window = std::move(exerciseWindow);
    } else {
        window = std::make_unique<QWidget>();
        field = new QLineEdit(window.get());
        // As the exercise's fields: no length limit of its own.
        field->setMaxLength(std::numeric_limits<int>::max() / 2);
    }
    changeText(field, texts, count);
    std::printf("%d changes of a %lld-character line\n", count, static_cast<long long>(field->text().size()));
    return 0;
}
