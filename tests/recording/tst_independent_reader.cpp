// libgsf, a reader of compound files of its own, agrees with ours about the
// object's compound file: its streams, their sizes and their bytes.

#include "compound_file.h"
#include "stored_object.h"
#include "stored_object_format.h"

#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QtTest>

// Checks our compound file reader against the external gsf tool on the same file. initTestCase
// must pass first: it finds gsf and confirms that the file on disk equals the built-in object
// minus its header, so both readers see identical bytes.
class IndependentReaderTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void listsTheFourStreams();
    void streamsGiveTheSameBytes_data();
    void streamsGiveTheSameBytes();

private:
    // Runs gsf with the given arguments and returns its standard output. A timeout after 60 s, a
    // crash or a nonzero exit code logs standard error and returns an empty array, so the calling
    // test then fails on a comparison.
    QByteArray gsf(const QStringList &arguments);

    QString m_gsf;
    // Path from the RECORDING_COMPOUND_FILE macro; gsf reads this file, while our reader parses
    // the built-in object.
    QString m_compoundPath = QStringLiteral(RECORDING_COMPOUND_FILE);
};

void IndependentReaderTest::initTestCase()
{
    m_gsf = QStandardPaths::findExecutable(QStringLiteral("gsf"));
    QVERIFY2(!m_gsf.isEmpty(), "gsf not found: install Debian's libgsf-bin");
    // The file given to gsf is the built-in object without its 24-byte header.
    QFile compound(m_compoundPath);
    QVERIFY(compound.open(QIODevice::ReadOnly));
    QCOMPARE(compound.readAll(), builtInRecordingObject().sliced(StoredObjectFormat::Header::size).toByteArray());
}

QByteArray IndependentReaderTest::gsf(const QStringList &arguments)
{
    QProcess process;
    process.start(m_gsf, arguments);
    if (!process.waitForFinished(60000) || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
        qWarning() << "gsf" << arguments << "failed:" << process.readAllStandardError();
        return QByteArray();
    }
    return process.readAllStandardOutput();
}

void IndependentReaderTest::listsTheFourStreams()
{
    const QList<QByteArray> lines = gsf({QStringLiteral("list"), m_compoundPath}).split('\n');
    QStringList streams;
    // Only lines starting with "f " are kept. The first field after that prefix is the size. The
    // name is the rest of the original line, starting one byte after the size text, so control
    // characters and spaces in a name survive. If the size field is 20 and starts at index 2, the
    // name starts at 2 + 2 + 1 = 5.
    for (const QByteArray &line : lines) {
        if (!line.startsWith("f "))
            continue;
        const QList<QByteArray> fields = line.mid(2).trimmed().split(' ');
        const QByteArray name = line.mid(line.indexOf(fields.first()) + fields.first().size() + 1);
        streams.append(QStringLiteral("%1 %2").arg(QString::fromLatin1(name), QString::fromLatin1(fields.first())));
    }
    QCOMPARE(streams, QStringList({QStringLiteral("\x01Ole 20"), QStringLiteral("\x01" "CompObj 78"),
                                   QStringLiteral("\x02OlePres000 3686"), QStringLiteral("\x01Ole10Native 2392068")}));
}

void IndependentReaderTest::streamsGiveTheSameBytes_data()
{
    QTest::addColumn<QString>("name");
    QTest::addRow("Ole") << StoredObjectFormat::oleStreamName();
    QTest::addRow("CompObj") << StoredObjectFormat::compObjStreamName();
    QTest::addRow("OlePres000") << StoredObjectFormat::presentationStreamName();
    QTest::addRow("Ole10Native") << StoredObjectFormat::packageStreamName();
}

void IndependentReaderTest::streamsGiveTheSameBytes()
{
    QFETCH(QString, name);
    const StoredObject stored(builtInRecordingObject());
    const CompoundFile *compound = stored.compoundFile();
    QVERIFY(compound);
    const auto entry = compound->findStream(name);
    QVERIFY(entry);
    QString error;
    const auto ours = compound->readStream(*entry, &error);
    QVERIFY2(ours, qPrintable(error));
    const QByteArray theirs = gsf({QStringLiteral("cat"), m_compoundPath, name});
    // The sizes are compared first so that a mismatch gives a readable message; the byte
    // comparison uses QVERIFY so that megabytes of data are never printed.
    QCOMPARE(theirs.size(), qsizetype(entry->size));
    QVERIFY(theirs == ours->bytes());
}

QTEST_GUILESS_MAIN(IndependentReaderTest)
#include "tst_independent_reader.moc"
