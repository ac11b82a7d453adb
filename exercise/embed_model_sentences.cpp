// Build tool: checks the model sentence file and writes the C++ source that
// defines ModelSentences and SolutionText. A file that is missing or breaks a
// rule stops the build; no source is written then.
//
// Usage: embed_model_sentences <model-sentences.txt> <output.cpp>

#include "model_sentence_rules.h"

#include <QFile>
#include <QSaveFile>
#include <QString>

#include <cstdio>

namespace {

void complain(const QString &text)
{
    std::fputs(qUtf8Printable(text + u'\n'), stderr);
}

// A C++ string literal of UTF-16 code units: printable ASCII as it stands, every
// other code unit as a universal character name, so the source's encoding never matters.
QString literal(QStringView text)
{
    QString out = QStringLiteral("u\"");
    for (QChar c : text) {
        const char16_t u = c.unicode();
        if (u == u'"' || u == u'\\')
            out += u'\\' + QString(c);
        else if (u >= 0x20 && u < 0x7f)
            out += c;
        else
            out += QStringLiteral("\\u%1").arg(uint(u), 4, 16, QLatin1Char('0'));
    }
    return out + u'"';
}

QString generatedSource(const std::array<QString, 9> &sentences)
{
    QString solution = QStringLiteral("ok=");
    QString out = QStringLiteral("// Generated from the model sentence file by embed_model_sentences. "
                                 "Do not edit.\n"
                                 "#include \"model_sentences.h\"\n\n"
                                 "namespace {\n\n");
    for (int n = 1; n <= 9; ++n) {
        const QString &s = sentences[n - 1];
        out += QStringLiteral("constexpr char16_t Line%1[] = %2;\n").arg(n).arg(literal(s));
        solution += (n > 1 ? QStringLiteral("/") : QString()) + s;
    }
    out += QStringLiteral("constexpr char16_t Solution[] = %1;\n\n} // namespace\n\n").arg(literal(solution));

    out += QStringLiteral("const std::array<QStringView, 9> ModelSentences{{\n");
    for (int n = 1; n <= 9; ++n)
        out += QStringLiteral("    {Line%1, %2},\n").arg(n).arg(sentences[n - 1].size());
    out += QStringLiteral("}};\n\nconst QStringView SolutionText{Solution, %1};\n").arg(solution.size());
    return out;
}

} // namespace

int main(int argc, char *argv[])
{
    if (argc != 3) {
        complain(QStringLiteral("usage: embed_model_sentences <model-sentences.txt> <output.cpp>"));
        return 2;
    }
    const QString inputPath = QString::fromLocal8Bit(argv[1]);
    const QString outputPath = QString::fromLocal8Bit(argv[2]);

    // Never leave an earlier table behind when this file turns out bad.
    QFile::remove(outputPath);

    QFile input(inputPath);
    if (!input.open(QIODevice::ReadOnly)) {
        complain(QStringLiteral("%1: cannot read the model sentences: %2")
                         .arg(inputPath, input.errorString()));
        return 1;
    }
    const QByteArray bytes = input.readAll();
    const ModelSentenceCheck check = checkModelSentences(bytes);
    if (!check.ok()) {
        for (const ModelSentenceError &error : check.errors)
            complain(QStringLiteral("%1: %2").arg(inputPath, error.text));
        return 1;
    }

    QSaveFile output(outputPath);
    if (!output.open(QIODevice::WriteOnly)) {
        complain(QStringLiteral("%1: cannot write: %2").arg(outputPath, output.errorString()));
        return 1;
    }
    output.write(generatedSource(check.sentences).toUtf8());
    if (!output.commit()) {
        complain(QStringLiteral("%1: cannot write: %2").arg(outputPath, output.errorString()));
        return 1;
    }
    return 0;
}
