#include "hand_over.h"
#include "run_time.h"
#include "test_desktop.h"

#include <QProcess>
#include <QSignalSpy>
#include <QtTest>
#include <cstdio>
#include <optional>

namespace {

constexpr QStringView Label = u"Lerv6.wav";

void appendLittleEndian(QByteArray &bytes, quint32 value, int size)
{
    for (int i = 0; i < size; ++i)
        bytes.append(char((value >> (8 * i)) & 0xff));
}

// A WAVE file, 8-bit PCM, whose samples take every byte value, CR LF and NUL
// among them, larger than one write buffer. Desktops that tell a file's type
// by its contents see a WAVE file too.
QByteArray sampleContents()
{
    QByteArray samples;
    for (int i = 0; i < 70'000; ++i)
        samples.append(char((i * 7 + i / 256) & 0xff));
    QByteArray bytes("RIFF");
    appendLittleEndian(bytes, 36 + samples.size(), 4);
    bytes.append("WAVEfmt ");
    appendLittleEndian(bytes, 16, 4);     // format chunk size
    appendLittleEndian(bytes, 1, 2);      // PCM
    appendLittleEndian(bytes, 1, 2);      // one channel
    appendLittleEndian(bytes, 22'050, 4); // samples per second
    appendLittleEndian(bytes, 22'050, 4); // bytes per second
    appendLittleEndian(bytes, 1, 2);      // block align
    appendLittleEndian(bytes, 8, 2);      // bits per sample
    bytes.append("data");
    appendLittleEndian(bytes, samples.size(), 4);
    return bytes + samples;
}

bool isOwnerOnly(const QString &path)
{
    const QFile::Permissions others = QFile::ReadGroup | QFile::WriteGroup | QFile::ExeGroup
                                      | QFile::ReadOther | QFile::WriteOther | QFile::ExeOther;
    const QFile::Permissions owner = QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner;
    const QFile::Permissions permissions = QFile::permissions(path);
    return (permissions & owner) == owner && !(permissions & others);
}

// A run of this program that writes one copy, prints the directory and ends
// the way the program can end: through EndProgram or by returning from main.
int copyThenEnd(bool throughEndProgram)
{
    const QString path = CopyDirectory::ofThisRun().write(Label, sampleContents());
    if (path.isEmpty())
        return 1;
    std::printf("%s\n", qPrintable(CopyDirectory::ofThisRun().path()));
    std::fflush(stdout);
    if (throughEndProgram)
        EndProgram();
    return 0;
}

std::optional<TestDesktop> desktop;

} // namespace

class HandOverTest : public QObject
{
    Q_OBJECT

private slots:
    void init();

    void plainFileName_data();
    void plainFileName();
    void refusedLabelWritesNothing();
    void copyDirectoryIsPrivateToEachRun();
    void laterCopyReplacesEarlierOne();
    void copyRemovedWhenProgramEnds_data();
    void copyRemovedWhenProgramEnds();

    void playerGetsTheBytes();
    void eachHandOverReachesThePlayer();
    void noProgramForTheType();
    void noDesktopTools();
    void refusedLabelStartsNothing();
};

void HandOverTest::init()
{
    desktop->setWavePlayer(true);
    desktop->clearReceived();
}

void HandOverTest::plainFileName_data()
{
    QTest::addColumn<QString>("label");
    QTest::addColumn<bool>("plain");
    QTest::addRow("recording") << QStringLiteral("Lerv6.wav") << true;
    QTest::addRow("blanks and umlauts") << QStringLiteral("Hören 1.wav") << true;
    QTest::addRow("dots inside a name") << QStringLiteral("a..wav") << true;
    QTest::addRow("empty") << QString() << false;
    QTest::addRow("dot") << QStringLiteral(".") << false;
    QTest::addRow("dot dot") << QStringLiteral("..") << false;
    QTest::addRow("absolute") << QStringLiteral("/tmp/Lerv6.wav") << false;
    QTest::addRow("up and out") << QStringLiteral("../Lerv6.wav") << false;
    QTest::addRow("subdirectory") << QStringLiteral("sub/Lerv6.wav") << false;
    QTest::addRow("newline") << QStringLiteral("Lerv6\n.wav") << false;
    QTest::addRow("escape") << QStringLiteral("\x1b[2JLerv6.wav") << false;
    QTest::addRow("nul") << QString(QChar(0)) + QStringLiteral("x") << false;
    QTest::addRow("delete") << QStringLiteral("Lerv6\x7f.wav") << false;
    QTest::addRow("C1 control") << QStringLiteral("Lerv6\u0085.wav") << false;
}

void HandOverTest::plainFileName()
{
    QFETCH(QString, label);
    QFETCH(bool, plain);
    QCOMPARE(isPlainFileName(label), plain);
}

void HandOverTest::refusedLabelWritesNothing()
{
    CopyDirectory directory;
    QString error;
    QCOMPARE(directory.write(u"../Lerv6.wav", sampleContents(), &error), QString());
    QVERIFY(error.contains(QStringLiteral("../Lerv6.wav")));
    QCOMPARE(directory.path(), QString()); // not even the directory was made
}

void HandOverTest::copyDirectoryIsPrivateToEachRun()
{
    CopyDirectory first;
    CopyDirectory second;
    const QString firstPath = first.write(Label, sampleContents());
    const QString secondPath = second.write(Label, sampleContents());
    QVERIFY(!firstPath.isEmpty());
    QVERIFY(!secondPath.isEmpty());
    QVERIFY(first.path() != second.path());
    QCOMPARE(QFileInfo(firstPath).fileName(), Label.toString());
    QCOMPARE(QFileInfo(firstPath).absolutePath(), first.path());
    for (const CopyDirectory *directory : {&first, &second})
        QVERIFY2(isOwnerOnly(directory->path()), qPrintable(directory->path()));
    QFile copy(firstPath);
    QVERIFY(copy.open(QIODevice::ReadOnly));
    QCOMPARE(copy.readAll(), sampleContents());
}

void HandOverTest::laterCopyReplacesEarlierOne()
{
    CopyDirectory directory;
    const QString path = directory.write(Label, QByteArray(100'000, 'a'));
    QFile earlier(path);
    QVERIFY(earlier.open(QIODevice::ReadOnly)); // a player still reading

    QCOMPARE(directory.write(Label, "short"), path);
    QFile later(path);
    QVERIFY(later.open(QIODevice::ReadOnly));
    QCOMPARE(later.readAll(), QByteArray("short"));
    QCOMPARE(earlier.readAll(), QByteArray(100'000, 'a'));
    QCOMPARE(QDir(directory.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
             QStringList{Label.toString()});
}

void HandOverTest::copyRemovedWhenProgramEnds_data()
{
    QTest::addColumn<QString>("howItEnds");
    QTest::addRow("EndProgram") << QStringLiteral("--copy-then-end-program");
    QTest::addRow("return from main") << QStringLiteral("--copy-then-return");
}

void HandOverTest::copyRemovedWhenProgramEnds()
{
    QFETCH(QString, howItEnds);
    QStringList directories;
    for (int run = 0; run < 2; ++run) {
        QProcess program;
        program.start(QCoreApplication::applicationFilePath(), {howItEnds});
        QVERIFY(program.waitForFinished());
        QCOMPARE(program.exitStatus(), QProcess::NormalExit);
        QCOMPARE(program.exitCode(), 0);
        const QString directory = QString::fromLocal8Bit(program.readAllStandardOutput()).trimmed();
        QVERIFY(directory.startsWith(u'/'));
        QVERIFY2(!QFileInfo::exists(directory), qPrintable(directory));
        directories.append(directory);
    }
    QVERIFY(directories.at(0) != directories.at(1));
}

void HandOverTest::playerGetsTheBytes()
{
    HandOver *handOver = HandOver::start(Label, sampleContents(), this);
    QSignalSpy finished(handOver, &HandOver::finished);
    QVERIFY(finished.wait());
    QCOMPARE(finished.first().at(0).value<HandOver::Outcome>(), HandOver::Outcome::Started);

    QTRY_COMPARE_WITH_TIMEOUT(desktop->receivedCount(), 1, 20'000);
    QCOMPARE(desktop->received(0), sampleContents());
    QCOMPARE(desktop->receivedPaths(),
             QStringList{CopyDirectory::ofThisRun().path() + u'/' + Label.toString()});
}

void HandOverTest::eachHandOverReachesThePlayer()
{
    for (int i = 0; i < 2; ++i) {
        HandOver *handOver = HandOver::start(Label, sampleContents(), this);
        QSignalSpy finished(handOver, &HandOver::finished);
        QVERIFY(finished.wait());
        QCOMPARE(finished.first().at(0).value<HandOver::Outcome>(), HandOver::Outcome::Started);
    }
    QTRY_COMPARE_WITH_TIMEOUT(desktop->receivedCount(), 2, 20'000);
    QCOMPARE(desktop->received(0), sampleContents());
    QCOMPARE(desktop->received(1), sampleContents());
}

void HandOverTest::noProgramForTheType()
{
    desktop->setWavePlayer(false);
    HandOver *handOver = HandOver::start(Label, sampleContents(), this);
    QSignalSpy finished(handOver, &HandOver::finished);
    QVERIFY(finished.wait());
    QCOMPARE(finished.first().at(0).value<HandOver::Outcome>(), HandOver::Outcome::NoProgram);
    QCOMPARE(desktop->receivedCount(), 0); // xdg-open was not started at all

    // A program set up later is found by the next hand-over.
    desktop->setWavePlayer(true);
    handOver = HandOver::start(Label, sampleContents(), this);
    QSignalSpy finishedAgain(handOver, &HandOver::finished);
    QVERIFY(finishedAgain.wait());
    QCOMPARE(finishedAgain.first().at(0).value<HandOver::Outcome>(), HandOver::Outcome::Started);
    QTRY_COMPARE_WITH_TIMEOUT(desktop->receivedCount(), 1, 20'000);
}

void HandOverTest::noDesktopTools()
{
    // Without xdg-utils nothing could open the file either.
    QTemporaryDir emptyDirectory;
    const QByteArray path = qgetenv("PATH");
    qputenv("PATH", emptyDirectory.path().toLocal8Bit());
    HandOver *handOver = HandOver::start(Label, sampleContents(), this);
    qputenv("PATH", path);
    QSignalSpy finished(handOver, &HandOver::finished);
    QVERIFY(finished.wait());
    QCOMPARE(finished.first().at(0).value<HandOver::Outcome>(), HandOver::Outcome::NoProgram);
    QCOMPARE(desktop->receivedCount(), 0);
}

void HandOverTest::refusedLabelStartsNothing()
{
    HandOver *handOver = HandOver::start(u"../Lerv6.wav", sampleContents(), this);
    QSignalSpy finished(handOver, &HandOver::finished);
    QVERIFY(finished.wait());
    QCOMPARE(finished.first().at(0).value<HandOver::Outcome>(), HandOver::Outcome::Failed);
    QVERIFY(finished.first().at(1).toString().contains(QStringLiteral("../Lerv6.wav")));
    QCOMPARE(desktop->receivedCount(), 0);
}

int main(int argc, char *argv[])
{
    if (argc == 2 && argv[1] == QByteArrayView("--copy-then-end-program"))
        return copyThenEnd(true);
    if (argc == 2 && argv[1] == QByteArrayView("--copy-then-return"))
        return copyThenEnd(false);

    desktop.emplace();
    QCoreApplication app(argc, argv);
    HandOverTest test;
    const int result = QTest::qExec(&test, argc, argv);
    desktop.reset();
    return result;
}

#include "tst_hand_over.moc"
