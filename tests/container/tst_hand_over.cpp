/*
 * These tests cover the hand-over layer: which labels count as plain file names, where
 * CopyDirectory puts its private directory, and how a later copy replaces an earlier one. They
 * also check that a copy is removed when a run ends, normally or on a signal, and how a later
 * start clears what killed runs left behind. Finally they check what handOver reports for each
 * kind of player. Runs of the program are played by this same executable, started again with a
 * role argument beginning with "--". main dispatches that argument before it makes a desktop, so
 * children inherit the parent's test environment. A child prints its copy directory as one line,
 * and startRun waits for that line.
 */
#include "hand_over.h"
#include "identity.h"
#include "message.h"
#include "run_time.h"
#include "test_desktop.h"

#include <QApplication>
#include <QProcess>
#include <QTimer>
#include <QtTest>
#include <csignal>
#include <cstdio>
#include <optional>
#include <unistd.h>

namespace {

const QString Label = QStringLiteral("Lerv6.wav");

// Writes the low byte first and keeps only size bytes. Example: 0x12345678 with size 4 gives 78 56
// 34 12.
void appendLittleEndian(QByteArray &bytes, quint32 value, int size)
{
    for (int i = 0; i < size; ++i)
        bytes.append(char((value >> (8 * i)) & 0xff));
}

// A WAVE file, 8-bit PCM, whose samples take every byte value, CR LF and NUL
// among them, larger than one write buffer.
QByteArray sampleContents()
{
    QByteArray samples;
    for (int i = 0; i < 70'000; ++i)
        samples.append(char((i * 7 + i / 256) & 0xff));
    QByteArray bytes("RIFF");
    // 36 counts "WAVE" (4), the format chunk with its header (8 + 16) and the data chunk's header
    // (8). The whole file is 44 + 70000 = 70044 bytes.
    appendLittleEndian(bytes, 36 + samples.size(), 4);
    bytes.append("WAVEfmt ");
    appendLittleEndian(bytes, 16, 4);     // format chunk size
    appendLittleEndian(bytes, 1, 2);      // PCM
    appendLittleEndian(bytes, 1, 2);      // one channel
    appendLittleEndian(bytes, 22'050, 4); // samples per second
    // Rate times block align: 22050 × 1.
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
    // All three owner bits must be set, and not one group or other bit.
    return (permissions & owner) == owner && !(permissions & others);
}

void printDirectory()
{
    // stdout is a pipe to the parent. Without the flush the line could stay buffered while the
    // child waits or is killed, and startRun would time out.
    std::printf("%s\n", qPrintable(CopyDirectory::ofThisRun().path()));
    std::fflush(stdout);
}

// Runs of this test program that stand in for runs of the program. Each
// writes one copy (or hands one over) and prints its directory.
int childRun(const QByteArray &role, int argc, char *argv[])
{
    // Runs only the program's start-up, which the tests use to clear what earlier runs left
    // behind.
    if (role == "--start") { // the program's start-up, and nothing else
        QApplication app(argc, argv);
        setUpRunTime(Varnok);
        return 0;
    }
    if (role == "--hand-over-then-return") {
        // Exits with 1 unless handOver reports Started; only then is the directory printed.
        if (handOver(Label, sampleContents()).outcome != HandOverResult::Outcome::Started)
            return 1;
        printDirectory();
        return 0;
    }
    // All remaining roles first write one copy into this run's directory, and exit with 1 if that
    // fails.
    if (CopyDirectory::ofThisRun().write(Label, sampleContents()).isEmpty())
        return 1;
    if (role == "--copy-then-end-program") {
        printDirectory();
        EndProgram();
    }
    if (role == "--copy-then-return") {
        printDirectory();
        return 0;
    }
    if (role == "--copy-then-wait") { // until killed
        printDirectory();
        // pause() returns after each handled signal, so the loop keeps going until a signal ends
        // the process.
        for (;;)
            ::pause();
    }
    // --copy-then-run [message]: the program's event loop, ended by a signal;
    // the directory is printed once the loop (or a message's) runs.
    QApplication app(argc, argv);
    setUpRunTime(Varnok);
    // With "message", the outer timer opens a message. The inner timer it queued first then runs
    // inside the message's own loop, so the directory is printed, and a signal can arrive, while
    // the message is open.
    if (argc > 2 && argv[2] == QByteArrayView("message")) {
        QTimer::singleShot(0, [] {
            QTimer::singleShot(0, printDirectory);
            ShowMessage(QStringLiteral("bien"));
        });
    } else {
        QTimer::singleShot(0, printDirectory);
    }
    return app.exec();
}

// Starts a run of this program and returns once it has printed its directory.
QString startRun(QProcess &run, const QStringList &arguments)
{
    // Returns an empty string if no output comes within 20 s; otherwise returns the first line,
    // trimmed.
    run.start(QCoreApplication::applicationFilePath(), arguments);
    if (!run.waitForReadyRead(20'000))
        return {};
    return QString::fromLocal8Bit(run.readLine()).trimmed();
}

int finishedRun(const QStringList &arguments)
{
    QProcess run;
    run.start(QCoreApplication::applicationFilePath(), arguments);
    // Gives -1 on a timeout or a crash, or the child's exit code.
    return run.waitForFinished(20'000) && run.exitStatus() == QProcess::NormalExit ? run.exitCode() : -1;
}

// Sets an environment variable for the life of the object (a null value
// unsets it; an empty one sets it empty).
class ScopedVariable
{
public:
    // Records whether the variable was set, and its old value, before changing it. This lets the
    // destructor tell "was unset" apart from "was empty".
    ScopedVariable(const char *name, const QString &value)
        : m_name(name)
        , m_had(qEnvironmentVariableIsSet(name))
        , m_old(qgetenv(name))
    {
        if (value.isNull())
            qunsetenv(name);
        else
            qputenv(name, value.toLocal8Bit());
    }
    ~ScopedVariable()
    {
        // Puts back the old value, or unsets the variable if it was unset before.
        if (m_had)
            qputenv(m_name, m_old);
        else
            qunsetenv(m_name);
    }

private:
    const char *m_name;
    bool m_had;
    QByteArray m_old;
};

std::optional<TestDesktop> desktop;

} // namespace

class HandOverTest : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void plainFileName_data();
    void plainFileName();
    void refusedLabelWritesNothing();
    void copyDirectoryIsPrivateToEachRun();
    void laterCopyReplacesEarlierOne();
    void directoryRemovedFromOutsideIsMadeAnew();
    void whereTheCopyGoes_data();
    void whereTheCopyGoes();

    void copyRemovedWhenProgramEnds_data();
    void copyRemovedWhenProgramEnds();
    void ignoredSignalStaysIgnored();
    void nextStartRemovesKilledRunsCopies_data();
    void nextStartRemovesKilledRunsCopies();
    void runningPlayerKeepsItsCopy();

    void playerGetsTheBytes();
    void eachHandOverReachesThePlayer();
    void failedHandOvers_data();
    void failedHandOvers();
    void noDesktopToolsNeeded();
};

void HandOverTest::init()
{
    desktop->setWavePlayer(TestDesktop::Player::Recording);
    desktop->clearReceived();
}

void HandOverTest::cleanup()
{
    // Kills any lingering players after every test function, so none outlives the test that
    // started it.
    desktop->killPlayers();
}

void HandOverTest::plainFileName_data()
{
    QTest::addColumn<QString>("label");
    QTest::addColumn<bool>("plain");
    // Blanks, umlauts and inner dots are accepted. Empty, "." and "..", any slash, C0 controls
    // (newline, ESC, NUL), DEL and the C1 control U+0085 are refused.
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
    // A refused label gives an empty path, and the error text names the label.
    QCOMPARE(directory.write(u"../Lerv6.wav", sampleContents(), &error), QString());
    QVERIFY(error.contains(QStringLiteral("../Lerv6.wav")));
    // The directory is created only on the first accepted write.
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
    // Two CopyDirectory objects in one process get two different directories, both directly under
    // the runtime directory.
    QVERIFY(first.path() != second.path());
    QCOMPARE(QFileInfo(firstPath).fileName(), Label);
    QCOMPARE(QFileInfo(firstPath).absolutePath(), first.path());
    for (const CopyDirectory *directory : {&first, &second}) {
        QCOMPARE(QFileInfo(directory->path()).absolutePath(), desktop->runtimeDirectory());
        QVERIFY2(isOwnerOnly(directory->path()), qPrintable(directory->path()));
    }
    QFile copy(firstPath);
    QVERIFY(copy.open(QIODevice::ReadOnly));
    QCOMPARE(copy.readAll(), sampleContents());
}

void HandOverTest::directoryRemovedFromOutsideIsMadeAnew()
{
    CopyDirectory directory;
    const QString first = directory.write(Label, sampleContents());
    QVERIFY(!first.isEmpty());
    const QString removed = directory.path();
    QVERIFY(QDir(removed).removeRecursively()); // a cleaner of the temporary directory

    const QString second = directory.write(Label, sampleContents());
    QVERIFY2(!second.isEmpty(), "no copy after the directory was removed");
    // After the removal, the next write creates a new directory with a different path, owner-only
    // again.
    QVERIFY(directory.path() != removed);
    QVERIFY(isOwnerOnly(directory.path()));
    QFile copy(second);
    QVERIFY(copy.open(QIODevice::ReadOnly));
    QCOMPARE(copy.readAll(), sampleContents());
    const int lock = directory.lockForProgram(); // the new directory has its lock
    QVERIFY(lock >= 0);
    ::close(lock);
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
    // The earlier handle still reads the old 100000 bytes, so the later write put a new file at
    // the same path instead of overwriting the old one. Only one file remains in the directory.
    QCOMPARE(earlier.readAll(), QByteArray(100'000, 'a'));
    QCOMPARE(QDir(directory.path()).entryList(QDir::Files | QDir::NoDotAndDotDot), QStringList{Label});
}

void HandOverTest::whereTheCopyGoes_data()
{
    // Values: "runtime" and "temporary" are usable directories of the test,
    // "read-only" the same made read-only; a null string unsets the variable.
    QTest::addColumn<QString>("runtime");
    QTest::addColumn<QString>("temporary");
    // An empty "where" means the write must fail.
    QTest::addColumn<QString>("where"); // "runtime", "temporary" or "" for nowhere
    const QString none;
    const QString missing = QStringLiteral("/nonexistent-lerv-test");
    const QString runtime = QStringLiteral("runtime");
    const QString temporary = QStringLiteral("temporary");
    const QString readOnly = QStringLiteral("read-only");
    QTest::addRow("runtime directory first") << runtime << temporary << runtime;
    QTest::addRow("no runtime directory") << none << temporary << temporary;
    QTest::addRow("runtime directory missing") << missing << temporary << temporary;
    QTest::addRow("runtime directory relative") << QStringLiteral("runtime") + u'/' << temporary << temporary;
    QTest::addRow("runtime directory read-only") << readOnly << temporary << QString();
    QTest::addRow("no runtime, temporary missing") << none << missing << QString();
    QTest::addRow("no runtime, temporary is /") << none << QStringLiteral("/") << QString();
    QTest::addRow("no runtime, temporary relative") << none << QStringLiteral(".") << QString();
    QTest::addRow("no runtime, temporary read-only") << none << readOnly << QString();
}

void HandOverTest::whereTheCopyGoes()
{
    QFETCH(QString, runtime);
    QFETCH(QString, temporary);
    QFETCH(QString, where);
    QTemporaryDir runtimeDirectory;
    QTemporaryDir temporaryDirectory;
    QVERIFY(runtimeDirectory.isValid() && temporaryDirectory.isValid());
    // "runtime", "temporary" and "read-only" stand for this column's usable QTemporaryDir.
    // "runtime/" becomes that directory's path relative to the working directory. Any other value,
    // including a null string, passes through unchanged.
    const auto resolve = [&](const QString &value, const QTemporaryDir &usable) {
        if (value == u"runtime" || value == u"temporary" || value == u"read-only")
            return usable.path();
        if (value == u"runtime/") // relative: resolved against the working directory
            return QDir::current().relativeFilePath(usable.path());
        return value;
    };
    std::optional<ReadOnlyDirectory> readOnly;
    // In the data, only one column is ever "read-only", so one optional covers both cases.
    if (runtime == u"read-only")
        readOnly.emplace(runtimeDirectory.path());
    if (temporary == u"read-only")
        readOnly.emplace(temporaryDirectory.path());
    QString copy;
    QString error;
    {
        const ScopedVariable runtimeVariable("XDG_RUNTIME_DIR", resolve(runtime, runtimeDirectory));
        const ScopedVariable temporaryVariable("TMPDIR", resolve(temporary, temporaryDirectory));
        CopyDirectory directory;
        copy = directory.write(Label, sampleContents(), &error);
        if (where.isEmpty()) {
            QCOMPARE(copy, QString());
            QVERIFY(!error.isEmpty());
            // This catches the "/" case: nothing may land at the filesystem root.
            QVERIFY(!QFileInfo::exists(QStringLiteral("/") + Label));
            // The next write tries again, and succeeds once there is a place.
            readOnly.reset();
            // It overrides the outer variable while in scope. The same CopyDirectory object then
            // makes its directory under the usable runtime directory.
            const ScopedVariable usableRuntime("XDG_RUNTIME_DIR", runtimeDirectory.path());
            copy = directory.write(Label, sampleContents(), &error);
            QCOMPARE(QFileInfo(directory.path()).absolutePath(), runtimeDirectory.path());
            // Returning here still runs every destructor, so both variables are restored.
            return;
        }
        QVERIFY2(!copy.isEmpty(), qPrintable(error));
        const QString base = where == u"runtime" ? runtimeDirectory.path() : temporaryDirectory.path();
        QCOMPARE(QFileInfo(directory.path()).absolutePath(), base);
        QVERIFY(QFileInfo(directory.path()).fileName().startsWith(QStringLiteral("Lerv4a-")));
    }
    // The copy lived in the directory of the CopyDirectory object, which ended with the block.
    QVERIFY(!QFileInfo::exists(copy)); // gone with the directory object
}

void HandOverTest::copyRemovedWhenProgramEnds_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("signal"); // sent once the directory is printed; 0 for none
    QTest::addRow("EndProgram") << QStringList{QStringLiteral("--copy-then-end-program")} << 0;
    QTest::addRow("return from main") << QStringList{QStringLiteral("--copy-then-return")} << 0;
    const QStringList run{QStringLiteral("--copy-then-run")};
    const QStringList runWithMessage{QStringLiteral("--copy-then-run"), QStringLiteral("message")};
    QTest::addRow("SIGTERM") << run << SIGTERM;
    QTest::addRow("SIGHUP") << run << SIGHUP;
    QTest::addRow("SIGINT") << run << SIGINT;
    QTest::addRow("SIGTERM while a message is open") << runWithMessage << SIGTERM;
}

void HandOverTest::copyRemovedWhenProgramEnds()
{
    QFETCH(QStringList, arguments);
    QFETCH(int, signal);
    QStringList directories;
    for (int run = 0; run < 2; ++run) {
        QProcess program;
        const QString directory = startRun(program, arguments);
        // Each run must put its directory under the test desktop's runtime directory.
        QVERIFY2(directory.startsWith(desktop->runtimeDirectory() + u'/'), qPrintable(directory));
        if (signal)
            ::kill(program.processId(), signal);
        QVERIFY(program.waitForFinished(20'000));
        // Even runs ended by a signal must report a normal exit with code 0, and must have removed
        // their directory.
        QCOMPARE(program.exitStatus(), QProcess::NormalExit);
        QCOMPARE(program.exitCode(), 0);
        QVERIFY2(!QFileInfo::exists(directory), qPrintable(directory));
        directories.append(directory);
    }
    // Two runs one after the other get different directories.
    QVERIFY(directories.at(0) != directories.at(1));
}

void HandOverTest::ignoredSignalStaysIgnored()
{
    // Started the way nohup starts a program: SIGHUP ignored.
    QProcess program;
    // env's --ignore-signal=HUP starts the child with SIGHUP ignored, as nohup does.
    program.setProgram(QStringLiteral("env"));
    program.setArguments({QStringLiteral("--ignore-signal=HUP"), QCoreApplication::applicationFilePath(),
                          QStringLiteral("--copy-then-run")});
    program.start();
    QVERIFY(program.waitForReadyRead(20'000));
    const QString directory = QString::fromLocal8Bit(program.readLine()).trimmed();
    ::kill(program.processId(), SIGHUP);
    // After SIGHUP the child is still running 500 ms later, and its directory is still there.
    QVERIFY(!program.waitForFinished(500));
    QVERIFY(QFileInfo::exists(directory));
    ::kill(program.processId(), SIGTERM);
    QVERIFY(program.waitForFinished(20'000));
    QCOMPARE(program.exitStatus(), QProcess::NormalExit);
    QCOMPARE(program.exitCode(), 0);
    QVERIFY(!QFileInfo::exists(directory));
}

void HandOverTest::nextStartRemovesKilledRunsCopies_data()
{
    QTest::addColumn<bool>("inTemporary");
    QTest::addRow("runtime directory") << false;
    QTest::addRow("temporary directory, no runtime directory") << true;
}

void HandOverTest::nextStartRemovesKilledRunsCopies()
{
    QFETCH(bool, inTemporary);
    QTemporaryDir temporary;
    const ScopedVariable temporaryVariable("TMPDIR", temporary.path());
    std::optional<ScopedVariable> noRuntime;
    if (inTemporary)
        noRuntime.emplace("XDG_RUNTIME_DIR", QString());
    const QString base = inTemporary ? temporary.path() : desktop->runtimeDirectory();

    // Two runs at once; one of them is killed and leaves its copy.
    QProcess live;
    QProcess killed;
    const QString liveDirectory = startRun(live, {QStringLiteral("--copy-then-wait")});
    const QString killedDirectory = startRun(killed, {QStringLiteral("--copy-then-wait")});
    QCOMPARE(QFileInfo(liveDirectory).absolutePath(), base);
    QCOMPARE(QFileInfo(killedDirectory).absolutePath(), base);
    // QProcess::kill sends SIGKILL, so the run gets no chance to remove its copy.
    killed.kill();
    QVERIFY(killed.waitForFinished());
    QVERIFY(QFileInfo::exists(killedDirectory + u'/' + Label));
    // A run that died before it took its lock leaves an empty directory; a
    // directory that is not a run's is left alone.
    QVERIFY(QDir(base).mkdir(QStringLiteral("Lerv4a-unlocked")));
    QVERIFY(QDir(base).mkpath(QStringLiteral("Lerv4a-stranger/something")));
    QVERIFY(QDir(base).mkdir(QStringLiteral("Other-program")));

    // The start-up removes the killed run's directory and the empty one, but leaves the live run's
    // copy intact.
    QCOMPARE(finishedRun({QStringLiteral("--start")}), 0);
    QVERIFY(!QFileInfo::exists(killedDirectory));
    QVERIFY(!QFileInfo::exists(base + QStringLiteral("/Lerv4a-unlocked")));
    QVERIFY(QFileInfo::exists(base + QStringLiteral("/Lerv4a-stranger/something")));
    QVERIFY(QFileInfo::exists(base + QStringLiteral("/Other-program")));
    QFile liveCopy(liveDirectory + u'/' + Label);
    QVERIFY(liveCopy.open(QIODevice::ReadOnly));
    QCOMPARE(liveCopy.readAll(), sampleContents());

    live.kill();
    QVERIFY(live.waitForFinished());
    // Once the live run is killed too, the next start removes its directory as well.
    QCOMPARE(finishedRun({QStringLiteral("--start")}), 0);
    QVERIFY(!QFileInfo::exists(liveDirectory));
}

void HandOverTest::runningPlayerKeepsItsCopy()
{
    // The learner ends the program straight after a double-click: the player
    // can still open its file, as long as it runs.
    desktop->setWavePlayer(TestDesktop::Player::Lingering);
    QProcess program;
    const QString directory = startRun(program, {QStringLiteral("--hand-over-then-return")});
    QVERIFY(program.waitForFinished());
    QCOMPARE(program.exitCode(), 0);
    QVERIFY(!directory.isEmpty());
    QTRY_COMPARE_WITH_TIMEOUT(desktop->receivedCount(), 1, 20'000);
    QCOMPARE(desktop->received(0), sampleContents());
    // The copy outlives the program's own exit while the player that was handed it runs.
    QVERIFY(QFileInfo::exists(directory + u'/' + Label));

    QCOMPARE(finishedRun({QStringLiteral("--start")}), 0);
    QVERIFY(QFileInfo::exists(directory + u'/' + Label)); // the player still runs

    desktop->killPlayers();
    // The comma expression calls removeLeftOvers on every poll before checking, because the killed
    // player may not have exited yet.
    QTRY_VERIFY_WITH_TIMEOUT((CopyDirectory::removeLeftOvers(), !QFileInfo::exists(directory)), 20'000);
}

void HandOverTest::playerGetsTheBytes()
{
    const HandOverResult result = handOver(Label, sampleContents());
    QCOMPARE(result.outcome, HandOverResult::Outcome::Started);
    // The program's name is the Name= line of the test desktop entry.
    QCOMPARE(result.program, QStringLiteral("Test player"));

    QTRY_COMPARE_WITH_TIMEOUT(desktop->receivedCount(), 1, 20'000);
    QCOMPARE(desktop->received(0), sampleContents());
    // The player was handed the copy at its place in this run's directory, under the label.
    QCOMPARE(desktop->receivedPaths(), QStringList{CopyDirectory::ofThisRun().path() + u'/' + Label});
}

void HandOverTest::eachHandOverReachesThePlayer()
{
    for (int i = 0; i < 2; ++i)
        QCOMPARE(handOver(Label, sampleContents()).outcome, HandOverResult::Outcome::Started);
    QTRY_COMPARE_WITH_TIMEOUT(desktop->receivedCount(), 2, 20'000);
    QCOMPARE(desktop->received(0), sampleContents());
    QCOMPARE(desktop->received(1), sampleContents());
}

void HandOverTest::failedHandOvers_data()
{
    using Outcome = HandOverResult::Outcome;
    using Player = TestDesktop::Player;
    QTest::addColumn<QString>("label");
    QTest::addColumn<Player>("player");
    QTest::addColumn<bool>("readOnly");
    QTest::addColumn<Outcome>("outcome");
    QTest::addRow("no program for WAVE files") << Label << Player::None << false << Outcome::NoProgram;
    QTest::addRow("program cannot be executed") << Label << Player::Broken << false << Outcome::NotStarted;
    QTest::addRow("directory read-only") << Label << Player::Recording << true << Outcome::CopyNotWritten;
    QTest::addRow("label refused") << QStringLiteral("../Lerv6.wav") << Player::Recording << false
                                   << Outcome::CopyNotWritten;
    // The ending selects the program, not the contents.
    QTest::addRow("text ending") << QStringLiteral("Lerv6.txt") << Player::Recording << false << Outcome::NoProgram;
    QTest::addRow("unknown ending") << QStringLiteral("Lerv6.zqx") << Player::Recording << false
                                    << Outcome::NoProgram;
}

void HandOverTest::failedHandOvers()
{
    using Outcome = HandOverResult::Outcome;
    QFETCH(QString, label);
    QFETCH(TestDesktop::Player, player);
    QFETCH(bool, readOnly);
    QFETCH(Outcome, outcome);
    desktop->setWavePlayer(player);
    CopyDirectory directory;
    // Writing first.wav creates the directory, so there is a path to make read-only.
    QVERIFY(!directory.write(u"first.wav", "x").isEmpty());
    QObject context;
    std::optional<HandOverResult> late;
    // Receives the later result when the launch only fails after handOver has returned.
    const auto notStarted = [&late](const HandOverResult &result) { late = result; };
    HandOverResult result;
    {
        // The directory is read-only only while handOver runs. Leaving the block restores it
        // before the checks.
        std::optional<ReadOnlyDirectory> readOnlyDirectory;
        if (readOnly)
            readOnlyDirectory.emplace(directory.path());
        result = handOver(label, sampleContents(), directory, &context, notStarted);
    }
    // For a broken player, handOver first reports Started. Only the callback then brings
    // NotStarted, together with the program's name.
    if (outcome == Outcome::NotStarted) {
        // GIO's launch helper runs, then fails to execute the program.
        QCOMPARE(result.outcome, Outcome::Started);
        QTRY_VERIFY_WITH_TIMEOUT(late.has_value(), 20'000);
        result = *late;
        QCOMPARE(result.program, QStringLiteral("Test player"));
    }
    QCOMPARE(result.outcome, outcome);
    // Every failed case carries an error text.
    QVERIFY(!result.error.isEmpty());

    // Nothing reached a player; with the player set up, a later hand-over works.
    QCOMPARE(desktop->receivedCount(), 0);
    // Clears the stored result, so a late callback from the retry cannot be mistaken for this one.
    late.reset();
    desktop->setWavePlayer(TestDesktop::Player::Recording);
    QCOMPARE(handOver(Label, sampleContents(), directory, &context, notStarted).outcome, Outcome::Started);
    QTRY_COMPARE_WITH_TIMEOUT(desktop->receivedCount(), 1, 20'000);
    QCOMPARE(desktop->received(0), sampleContents());
}

void HandOverTest::noDesktopToolsNeeded()
{
    // The program is found and started in this process: no xdg-open,
    // xdg-mime or shell on the way.
    const ScopedVariable emptyPath("PATH", QStringLiteral("/nonexistent-lerv-test"));
    QCOMPARE(handOver(Label, sampleContents()).outcome, HandOverResult::Outcome::Started);
}

int main(int argc, char *argv[])
{
    // Child roles are handled before the desktop is made, so a child uses the parent's temporary
    // home through the inherited environment.
    if (argc >= 2 && QByteArrayView(argv[1]).startsWith("--"))
        return childRun(argv[1], argc, argv);

    desktop.emplace();
    // A core application is enough here; the child roles that need widgets create their own
    // QApplication.
    QCoreApplication app(argc, argv);
    HandOverTest test;
    const int result = QTest::qExec(&test, argc, argv);
    desktop.reset();
    return result;
}

#include "tst_hand_over.moc"
