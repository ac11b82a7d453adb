// The chunk walk of a WAVE file, on small files made here.

#include "byte_view.h"
#include "wave_file.h"

#include <QtEndian>
#include <QtTest>

namespace {

// Builds id, little-endian body size and body, then a zero pad byte for an odd body that the size
// field does not count. "abc" gives 8 + 3 + 1 = 12 bytes.
QByteArray chunk(const QByteArray &id, const QByteArray &body)
{
    QByteArray bytes = id;
    char size[4];
    qToLittleEndian(quint32(body.size()), size);
    bytes.append(size, 4).append(body);
    if (body.size() % 2 != 0)
        bytes.append('\0');
    return bytes;
}

QByteArray riff(const QByteArray &chunks)
{
    QByteArray bytes = "RIFF";
    char size[4];
    // The RIFF size counts "WAVE" and the chunks but not the 8 bytes of "RIFF" and the size field.
    qToLittleEndian(quint32(chunks.size() + 4), size);
    return bytes.append(size, 4).append("WAVE").append(chunks);
}

QByteArray formatFields(int extraBytes)
{
    // Sixteen bytes of 8-bit mono PCM at 22050 Hz (0x5622). With extraBytes 2, the appended zeros
    // give an extension size of 0 and an 18-byte format.
    QByteArray fields = QByteArray::fromHex("0100" "0100" "22560000" "22560000" "0100" "0800");
    return fields.append(extraBytes, '\0');
}

} // namespace

class WaveFileTest : public QObject
{
    Q_OBJECT

private slots:
    void padBytesAreSkipped();
    void formatWithoutExtension();
    void defects_data();
    void defects();
};

// A chunk of odd size before the format: its pad byte is skipped, so the
// following chunks are found where they stand.
void WaveFileTest::padBytesAreSkipped()
{
    const QByteArray file = riff(chunk("LIST", "abc") + chunk("fmt ", formatFields(2))
                                 + chunk("data", QByteArray(5, char(0x80))) + chunk("junk", "x"));
    QString error;
    const auto wave = readWave(file, &error);
    QVERIFY2(wave, qPrintable(error));
    QCOMPARE(wave->chunks.size(), 4);
    // LIST starts at 12 and takes 8 + 3 + 1 pad byte, so fmt starts at 24.
    QCOMPARE(wave->chunks.at(1).offset, 24);  // 12 + 8 + 3 + pad
    QCOMPARE(wave->chunks.at(1).id, QByteArray("fmt "));
    QCOMPARE(wave->format.samplesPerSecond, 22050u);
    // The data body follows fmt's header and 18-byte body plus data's own 8-byte header: 58.
    QCOMPARE(wave->samplesOffset, 24 + 8 + 18 + 8);
    QCOMPARE(wave->samples, QByteArrayView(QByteArray(5, char(0x80))));
    QCOMPARE(wave->chunks.at(3).id, QByteArray("junk"));
    QVERIFY(!wave->factSampleCount);
}

void WaveFileTest::formatWithoutExtension()
{
    const auto wave = readWave(riff(chunk("fmt ", formatFields(0)) + chunk("data", "ab")));
    QVERIFY(wave);
    QCOMPARE(wave->formatChunkSize, 16u);
    QVERIFY(!wave->format.extensionSize);
}

void WaveFileTest::defects_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QString>("message");

    // Layout of this 50-byte file: the fmt size is at byte 16, the data chunk starts at 38 with
    // its size at 42, and the 3-byte body is followed by a pad byte.
    const QByteArray sound = riff(chunk("fmt ", formatFields(2)) + chunk("data", "abc"));
    // Returns a copy of the sound with a little-endian u32 written at the given offset.
    const auto withU32 = [&](qsizetype at, quint32 value) {
        QByteArray bytes = sound;
        qToLittleEndian(value, bytes.data() + at);
        return bytes;
    };
    QTest::addRow("too short") << sound.first(11) << QStringLiteral("at byte 0: 11 bytes are too few");
    QTest::addRow("not RIFF") << QByteArray(sound).replace(0, 4, "RIFX") << QStringLiteral("not a RIFF WAVE file");
    // 50 − 7 = 43, one byte more than the 42 that follow the size field.
    QTest::addRow("RIFF size past the file") << withU32(4, sound.size() - 7)
                                             << QStringLiteral("at byte 4: RIFF size");
    // 0xFFFFFFF0 is 4294967280, which the message quotes.
    QTest::addRow("format size past the file") << withU32(16, 0xFFFFFFF0)
                                               << QStringLiteral("at byte 16: chunk \"fmt \" claims 4294967280 bytes");
    QTest::addRow("data size past the file") << withU32(42, 0x7FFFFFFF)
                                             << QStringLiteral("at byte 42: chunk \"data\" claims");
    QTest::addRow("format too short") << riff(chunk("fmt ", formatFields(0).first(14)) + chunk("data", "ab"))
                                      << QStringLiteral("format chunk of 14 bytes");
    QTest::addRow("fact too short") << riff(chunk("fmt ", formatFields(0)) + chunk("fact", "ab") + chunk("data", "ab"))
                                    << QStringLiteral("fact chunk of 2 bytes");
    // The three bytes after data are counted in the RIFF size but are too few for an 8-byte chunk
    // header.
    QTest::addRow("chunk header cut") << riff(chunk("fmt ", formatFields(0)) + chunk("data", "ab") + "jun")
                                      << QStringLiteral("chunk header runs past");
    QTest::addRow("no format") << riff(chunk("data", "ab")) << QStringLiteral("no format chunk");
    QTest::addRow("no data") << riff(chunk("fmt ", formatFields(0))) << QStringLiteral("no data chunk");
}

void WaveFileTest::defects()
{
    QFETCH(QByteArray, file);
    QFETCH(QString, message);
    QString error;
    QVERIFY(!readWave(file, &error));
    QVERIFY2(error.contains(message), qPrintable(error));
    // Every error carries the same prefix, followed by the byte where the defect was found.
    QVERIFY2(error.startsWith(QStringLiteral("Damaged recording object: packaged wave file at byte ")), qPrintable(error));
}

QTEST_GUILESS_MAIN(WaveFileTest)
#include "tst_wave_file.moc"
