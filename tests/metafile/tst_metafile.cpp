#include "byte_writer.h"
#include "metafile.h"
#include "recording_picture.h"

#include <QFont>
#include <QImage>
#include <QPainter>
#include <QProcess>
#include <QRandomGenerator>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtEndian>
#include <QtTest>
#include <functional>

namespace {

// Record functions, read independently of the writer's and the player's own names.
constexpr quint16 eofFunction = 0x0000;
constexpr quint16 setMapModeFunction = 0x0103;
constexpr quint16 setWindowOrgFunction = 0x020B;
constexpr quint16 setWindowExtFunction = 0x020C;
constexpr quint16 setStretchBltModeFunction = 0x0107;
constexpr quint16 stretchDibFunction = 0x0F43;
constexpr quint16 dibStretchBltFunction = 0x0B41;
constexpr quint16 createFontFunction = 0x02FB;
constexpr quint16 selectObjectFunction = 0x012D;
constexpr quint16 deleteObjectFunction = 0x01F0;
constexpr quint16 setTextColorFunction = 0x0209;
constexpr quint16 setBkModeFunction = 0x0102;
constexpr quint16 setTextAlignFunction = 0x012E;
constexpr quint16 extTextOutFunction = 0x0A32;
constexpr quint16 textOutFunction = 0x0521;
constexpr quint32 srcCopy = 0x00CC0020;
constexpr quint32 srcAnd = 0x008800C6;
constexpr quint32 srcInvert = 0x00660046;

// The picture's layout: logical space, icon place, label place.
constexpr int pictureWidth = 57;
constexpr int pictureHeight = 50;
constexpr int iconX = 13;
constexpr int labelCentreX = 29;
constexpr int labelTop = 33;

quint16 u16(const QByteArray &bytes, qsizetype at)
{
    return qFromLittleEndian<quint16>(bytes.constData() + at);
}

qint16 i16(const QByteArray &bytes, qsizetype at)
{
    return qFromLittleEndian<qint16>(bytes.constData() + at);
}

quint32 u32(const QByteArray &bytes, qsizetype at)
{
    return qFromLittleEndian<quint32>(bytes.constData() + at);
}

struct Record
{
    qsizetype at = 0; // of the record's first byte
    quint16 function = 0;
    QByteArray parameters;
};

// A plain walk over well-formed records, for checking what the writer wrote.
QList<Record> recordsOf(const QByteArray &wmf)
{
    QList<Record> records;
    qsizetype at = 18;
    while (at + 6 <= wmf.size()) {
        const qsizetype bytes = qsizetype(u32(wmf, at)) * 2;
        if (bytes < 6 || at + bytes > wmf.size())
            break;
        records.append({at, u16(wmf, at + 4), wmf.mid(at + 6, bytes - 6)});
        if (records.last().function == eofFunction)
            break;
        at += bytes;
    }
    return records;
}

qsizetype offsetOfRecord(const QByteArray &wmf, quint16 function, int occurrence = 0)
{
    for (const Record &record : recordsOf(wmf)) {
        if (record.function == function && occurrence-- == 0)
            return record.at;
    }
    return -1;
}

// A placeable copy of a metafile for players that want one: the 22-byte
// header with key, bounding box, units per inch and checksum.
QByteArray placeable(const QByteArray &wmf, int width, int height, int unitsPerInch)
{
    QByteArray header(22, '\0');
    putU32(header, 0, 0x9AC6CDD7);
    putU16(header, 4, 0);       // handle
    putU16(header, 6, 0);       // left
    putU16(header, 8, 0);       // top
    putU16(header, 10, quint16(width));
    putU16(header, 12, quint16(height));
    putU16(header, 14, quint16(unitsPerInch));
    putU32(header, 16, 0);      // reserved
    quint16 checksum = 0;
    for (int at = 0; at < 20; at += 2)
        checksum ^= u16(header, at);
    putU16(header, 20, checksum);
    return header + wmf;
}

// A checkerboard of two colours, so that a pixel showing through can be told
// from a pixel painted in either colour.
QColor backgroundAt(int x, int y)
{
    return ((x / 3 + y / 3) % 2) ? QColor(0, 128, 128) : QColor(128, 0, 128);
}

QImage background(QSize size)
{
    QImage image(size, QImage::Format_RGB32);
    for (int y = 0; y < size.height(); ++y) {
        for (int x = 0; x < size.width(); ++x)
            image.setPixelColor(x, y, backgroundAt(x, y));
    }
    return image;
}

QImage rendered(const Metafile &metafile, QImage image, const QRectF &target)
{
    QPainter painter(&image);
    metafile.render(painter, target);
    return image;
}

QImage renderedOn(const Metafile &metafile, QColor colour, int scale)
{
    QImage image(pictureWidth * scale, pictureHeight * scale, QImage::Format_RGB32);
    image.fill(colour);
    return rendered(metafile, image, QRectF(0, 0, image.width(), image.height()));
}

bool isDark(QRgb pixel)
{
    return qGray(pixel) < 128;
}

// Bounding box of the dark pixels at or below row top.
QRect darkBox(const QImage &image, int top)
{
    QRect box;
    for (int y = top; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if (isDark(image.pixel(x, y)))
                box |= QRect(x, y, 1, 1);
        }
    }
    return box;
}

int darkCount(const QImage &image, int top)
{
    int count = 0;
    for (int y = top; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x)
            count += isDark(image.pixel(x, y));
    }
    return count;
}

// A small metafile of the given records, with a correct header.
QByteArray metafileOf(const QList<QPair<quint16, QByteArray>> &records, quint16 objects = 1)
{
    QByteArray body;
    quint32 largest = 3;
    for (const auto &[function, parameters] : records) {
        QByteArray record(6, '\0');
        const quint32 words = quint32(3 + parameters.size() / 2);
        putU32(record, 0, words);
        putU16(record, 4, function);
        body += record + parameters;
        largest = qMax(largest, words);
    }
    QByteArray header(18, '\0');
    putU16(header, 0, 1);
    putU16(header, 2, 9);
    putU16(header, 4, 0x0300);
    putU32(header, 6, quint32((18 + body.size()) / 2));
    putU16(header, 10, objects);
    putU32(header, 12, largest);
    return header + body;
}

QByteArray words(std::initializer_list<int> values)
{
    QByteArray out(qsizetype(values.size()) * 2, '\0');
    qsizetype at = 0;
    for (int value : values) {
        putU16(out, at, quint16(value));
        at += 2;
    }
    return out;
}

// A 24-bit DIB of 2 x 2 pixels: top row red, white; bottom row blue, green.
QByteArray smallDib(bool topDown)
{
    QByteArray dib(40, '\0');
    putU32(dib, 0, 40);
    putU32(dib, 4, 2);
    putU32(dib, 8, topDown ? quint32(-2) : 2u);
    putU16(dib, 12, 1);
    putU16(dib, 14, 24);
    const QByteArray top = QByteArray::fromHex("0000ff" "ffffff" "0000");    // red, white, padding
    const QByteArray bottom = QByteArray::fromHex("ff0000" "00ff00" "0000"); // blue, green, padding
    return dib + (topDown ? top + bottom : bottom + top);
}

} // namespace

class MetafileTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();

    void pictureHeader();
    void pictureRecordSequence();
    void pictureIconBitmaps();
    void pictureLabel();

    void renderedPicture_data();
    void renderedPicture();
    void agreesWithLibwmf();

    void bitmapRecords_data();
    void bitmapRecords();
    void bitmapBoundsFollowTheWindow();
    void textOutWithDefaults();
    void extTextOutRectangle();
    void hugeFontAtHugeScale();
    void unknownRecordsSkipped();

    void damagedMetafile_data();
    void damagedMetafile();
    void everyTruncationRejected();
    void flippedBytesNeverCrash();

private:
    QByteArray m_picture;
    std::optional<Metafile> m_metafile;
};

void MetafileTest::initTestCase()
{
    // libwmf draws the picture's face in Nimbus Sans (fonts-urw-base35, which
    // libwmf needs); drawn in the same face, the comparison weighs the players.
    QFont::insertSubstitution(QStringLiteral("MS Sans Serif"), QStringLiteral("Nimbus Sans"));
    m_picture = recordingPictureMetafile();
    QString error;
    m_metafile = Metafile::parse(m_picture, &error);
    QVERIFY2(m_metafile, qPrintable(error));
}

void MetafileTest::pictureHeader()
{
    QCOMPARE(m_picture.size(), 3628);
    QCOMPARE(u16(m_picture, 0), 1);           // memory metafile
    QCOMPARE(u16(m_picture, 2), 9);           // header words
    QCOMPARE(u16(m_picture, 4), 0x0300);      // version with device-independent bitmaps
    QCOMPARE(u32(m_picture, 6), 3628u / 2);   // size in words
    QCOMPARE(u16(m_picture, 10), 1);          // objects: the font
    QCOMPARE(u16(m_picture, 16), 0);          // members
    quint32 largest = 0;
    qsizetype total = 18;
    for (const Record &record : recordsOf(m_picture)) {
        const quint32 recordWords = quint32(record.parameters.size() + 6) / 2;
        largest = qMax(largest, recordWords);
        total += record.parameters.size() + 6;
    }
    QCOMPARE(u32(m_picture, 12), largest);    // largest record in words
    QCOMPARE(total, m_picture.size());        // the records fill the metafile exactly
    QCOMPARE(m_metafile->logicalSize(), QSize(pictureWidth, pictureHeight));
}

void MetafileTest::pictureRecordSequence()
{
    QList<quint16> functions;
    QList<qsizetype> sizes;
    for (const Record &record : recordsOf(m_picture)) {
        functions.append(record.function);
        sizes.append(record.parameters.size() + 6);
    }
    const QList<quint16> expected = {
        setMapModeFunction, setWindowOrgFunction, setWindowExtFunction, setStretchBltModeFunction,
        stretchDibFunction, stretchDibFunction, createFontFunction, selectObjectFunction,
        setTextColorFunction, setBkModeFunction, setTextAlignFunction, extTextOutFunction,
        deleteObjectFunction, eofFunction,
    };
    QCOMPARE(functions, expected);
    QCOMPARE(sizes, (QList<qsizetype>{8, 10, 10, 8, 204, 3212, 56, 8, 10, 10, 10, 50, 8, 6}));

    const QList<Record> records = recordsOf(m_picture);
    QCOMPARE(u16(records[0].parameters, 0), 8);                    // MM_ANISOTROPIC
    QCOMPARE(i16(records[1].parameters, 0), 0);                    // origin y
    QCOMPARE(i16(records[1].parameters, 2), 0);                    // origin x
    QCOMPARE(i16(records[2].parameters, 0), pictureHeight);        // extent y
    QCOMPARE(i16(records[2].parameters, 2), pictureWidth);         // extent x
    QCOMPARE(u16(records[3].parameters, 0), 3);                    // COLORONCOLOR
}

void MetafileTest::pictureIconBitmaps()
{
    const QList<Record> records = recordsOf(m_picture);
    const QByteArray &mask = records[4].parameters;
    const QByteArray &colour = records[5].parameters;
    struct Expected { const QByteArray &record; quint32 operation; int bitCount; quint32 tableEntries; };
    for (const Expected &bitmap : {Expected{mask, srcAnd, 1, 2}, Expected{colour, srcInvert, 24, 18}}) {
        const QByteArray &p = bitmap.record;
        QCOMPARE(u32(p, 0), bitmap.operation);
        QCOMPARE(u16(p, 4), 0);                 // DIB_RGB_COLORS
        QCOMPARE(i16(p, 6), 32);                // source height
        QCOMPARE(i16(p, 8), 32);                // source width
        QCOMPARE(i16(p, 10), 0);                // source y
        QCOMPARE(i16(p, 12), 0);                // source x
        QCOMPARE(i16(p, 14), 32);               // destination height
        QCOMPARE(i16(p, 16), 32);               // destination width
        QCOMPARE(i16(p, 18), 0);                // destination y
        QCOMPARE(i16(p, 20), iconX);            // destination x
        const QByteArray dib = p.mid(22);
        QCOMPARE(u32(dib, 0), 40u);             // BITMAPINFOHEADER
        QCOMPARE(u32(dib, 4), 32u);             // width
        QCOMPARE(u32(dib, 8), 32u);             // height, bottom row first
        QCOMPARE(u16(dib, 12), 1);              // planes
        QCOMPARE(u16(dib, 14), bitmap.bitCount);
        QCOMPARE(u32(dib, 16), 0u);             // BI_RGB
        QCOMPARE(u32(dib, 32), bitmap.tableEntries);
        const qsizetype pixelBytes = 32 * (32 * bitmap.bitCount / 8);
        QCOMPARE(u32(dib, 20), quint32(pixelBytes));
        QCOMPARE(dib.size(), 40 + bitmap.tableEntries * 4 + pixelBytes);
    }

    // Where the mask is set, the colour image is black (what lies below shows
    // through); nowhere does a set mask meet a colour, which would invert the
    // background.
    const QByteArray maskBits = mask.mid(22 + 40 + 8);
    const QByteArray colourBits = colour.mid(22 + 40 + 18 * 4);
    QCOMPARE(u32(mask, 22 + 40), 0u);           // entry 0 black
    QCOMPARE(u32(mask, 22 + 44), 0x00ffffffu);  // entry 1 white
    auto transparent = [&](int x, int y) {
        const int row = 31 - y;
        return (quint8(maskBits[row * 4 + x / 8]) >> (7 - x % 8)) & 1;
    };
    auto colourAt = [&](int x, int y) {
        const qsizetype at = (31 - y) * 96 + x * 3;
        return qRgb(quint8(colourBits[at + 2]), quint8(colourBits[at + 1]), quint8(colourBits[at]));
    };
    int transparentCount = 0;
    for (int y = 0; y < 32; ++y) {
        for (int x = 0; x < 32; ++x) {
            if (transparent(x, y)) {
                ++transparentCount;
                QCOMPARE(colourAt(x, y), qRgb(0, 0, 0));
            }
        }
        for (int x = 0; x < 3; ++x)
            QVERIFY2(transparent(x, y), "the three leftmost columns are transparent");
        QVERIFY2(!transparent(3, y), "the page's outline begins at column 3");
    }
    QVERIFY(transparent(31, 0));      // the folded corner
    QVERIFY(transparent(25, 0));
    QVERIFY(!transparent(24, 1));     // the fold's edge
    QCOMPARE(transparentCount, 3 * 32 + (7 + 6 + 5 + 4 + 3 + 2 + 1));
}

void MetafileTest::pictureLabel()
{
    const QList<Record> records = recordsOf(m_picture);
    const QByteArray &font = records[6].parameters;
    QCOMPARE(i16(font, 0), -8);                 // character height 8
    QCOMPARE(i16(font, 8), 400);                // weight
    QCOMPARE(quint8(font[10]), 0);              // not italic
    QCOMPARE(quint8(font[13]), 0);              // ANSI character set
    QCOMPARE(font.mid(18, 14), QByteArray("MS Sans Serif\0", 14));
    QCOMPARE(u16(records[7].parameters, 0), 0); // selects the font
    QCOMPARE(u32(records[8].parameters, 0), 0u); // black
    QCOMPARE(u16(records[9].parameters, 0), 1); // TRANSPARENT
    QCOMPARE(u16(records[10].parameters, 0), 6); // TA_CENTER | TA_TOP
    const QByteArray &text = records[11].parameters;
    QCOMPARE(i16(text, 0), labelTop);
    QCOMPARE(i16(text, 2), labelCentreX);
    QCOMPARE(i16(text, 4), 9);
    QCOMPARE(u16(text, 6), 4);                  // ETO_CLIPPED
    QCOMPARE(QRect(QPoint(i16(text, 8), i16(text, 10)), QPoint(i16(text, 12), i16(text, 14))),
             QRect(QPoint(0, labelTop), QPoint(pictureWidth, pictureHeight)));
    QCOMPARE(text.mid(16, 9), QByteArray("Lerv6.wav"));
    QCOMPARE(text.size(), 16 + 10 + 9 * 2);     // string padded to a word, nine advances
    QCOMPARE(u16(records[12].parameters, 0), 0); // deletes the font
}

void MetafileTest::renderedPicture_data()
{
    QTest::addColumn<int>("scale");
    QTest::addColumn<QPoint>("offset");
    QTest::addRow("stored size") << 1 << QPoint(0, 0);
    QTest::addRow("three times, moved") << 3 << QPoint(7, 5);
}

void MetafileTest::renderedPicture()
{
    QFETCH(int, scale);
    QFETCH(QPoint, offset);
    const QSize canvas(pictureWidth * scale + 2 * offset.x(), pictureHeight * scale + 2 * offset.y());
    const QImage before = background(canvas);
    const QImage image = rendered(*m_metafile, before,
                                  QRectF(offset, QSizeF(pictureWidth * scale, pictureHeight * scale)));
    // The middle of logical unit (x, y).
    auto at = [&](int x, int y) {
        return QPoint(offset.x() + x * scale + scale / 2, offset.y() + y * scale + scale / 2);
    };
    auto colour = [&](int x, int y) { return image.pixelColor(at(x, y)); };
    auto showsThrough = [&](int x, int y) { return image.pixel(at(x, y)) == before.pixel(at(x, y)); };

    QCOMPARE(colour(iconX + 10, 10), QColor(Qt::white));        // the page
    QCOMPARE(colour(iconX + 3, 15), QColor(Qt::black));         // its left outline
    QCOMPARE(colour(iconX + 12, 31), QColor(Qt::black));        // its bottom outline
    QCOMPARE(colour(iconX + 31, 20), QColor(Qt::black));        // its right outline
    QCOMPARE(colour(iconX + 17, 22), QColor(255, 144, 0));      // the emblem's orange
    QCOMPARE(colour(iconX + 23, 20), QColor(255, 224, 0));      // its yellow wave
    for (int y = 0; y < 32; ++y) {
        for (int x = 0; x < 3; ++x)
            QVERIFY2(showsThrough(iconX + x, y), "the three leftmost columns are transparent");
    }
    QVERIFY(showsThrough(iconX + 31, 0));                        // the folded corner
    QVERIFY(showsThrough(iconX + 28, 2));
    QVERIFY(!showsThrough(iconX + 24, 2));                       // the fold itself

    // Nothing is drawn left or right of the icon, nor between icon and label.
    for (int y = 0; y < pictureHeight; ++y) {
        for (int x = 0; x < pictureWidth; ++x) {
            const bool icon = x >= iconX && x < iconX + 32 && y < 32;
            const bool label = y >= labelTop && y < labelTop + 11 && x >= 8 && x < 50;
            if (!icon && !label)
                QVERIFY2(showsThrough(x, y), qPrintable(QStringLiteral("unit %1, %2 is painted").arg(x).arg(y)));
        }
    }

    // The label: dark pixels centred under the icon, from its top at y 33 on.
    QRect ink;
    for (int y = offset.y() + labelTop * scale; y < canvas.height() - offset.y(); ++y) {
        for (int x = 0; x < canvas.width(); ++x) {
            const QPoint point(x, y);
            if (image.pixel(point) != before.pixel(point) && isDark(image.pixel(point)))
                ink |= QRect(point, QSize(1, 1));
        }
    }
    QVERIFY(!ink.isEmpty());
    const qreal inkCentre = (ink.left() + ink.right() + 1) / 2.0 - offset.x();
    QVERIFY2(qAbs(inkCentre - labelCentreX * scale) <= scale,
             qPrintable(QStringLiteral("label centred on %1").arg(inkCentre / scale)));
    QVERIFY(ink.top() >= offset.y() + labelTop * scale);
    QVERIFY(ink.bottom() < offset.y() + (labelTop + 11) * scale);
    QVERIFY2(ink.width() >= 30 * scale && ink.width() <= 40 * scale,
             qPrintable(QStringLiteral("label %1 units wide").arg(ink.width() / qreal(scale))));
}

// libwmf (wmf2gd) is an independent player. It ignores raster operations
// (the icon's transparent pixels come out black) and smooths stretched
// bitmaps, so the comparison leaves out the pixels our picture lets show
// through and allows for smoothed edges: on the icon's opaque pixels, dark
// and light must agree on at least 90% (92.97% when written); the label,
// drawn in another font, must have its ink in the same box within one
// logical unit on each side and the same amount of ink within 15%.
void MetafileTest::agreesWithLibwmf()
{
    const QString wmf2gd = QStandardPaths::findExecutable(QStringLiteral("wmf2gd"));
    if (wmf2gd.isEmpty())
        QSKIP("wmf2gd (Debian package libwmf-bin) is not installed");
    constexpr int scale = 4;
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString input = dir.filePath(QStringLiteral("picture.wmf"));
    const QString output = dir.filePath(QStringLiteral("picture.png"));
    QFile file(input);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(placeable(m_picture, pictureWidth, pictureHeight, 96));
    file.close();

    QProcess process;
    process.start(wmf2gd, {QStringLiteral("--maxwidth=%1").arg(pictureWidth * scale),
                           QStringLiteral("--maxheight=%1").arg(pictureHeight * scale),
                           QStringLiteral("--maxsize"), QStringLiteral("-t"), QStringLiteral("png"),
                           QStringLiteral("-o"), output, input});
    QVERIFY(process.waitForFinished(30000));
    QCOMPARE(process.exitStatus(), QProcess::NormalExit);
    QCOMPARE(process.exitCode(), 0);
    const QImage theirs = QImage(output).convertToFormat(QImage::Format_RGB32);
    QCOMPARE(theirs.size(), QSize(pictureWidth * scale, pictureHeight * scale));

    const QImage onWhite = renderedOn(*m_metafile, Qt::white, scale);
    const QImage onBlack = renderedOn(*m_metafile, Qt::black, scale);
    int opaque = 0;
    int agreeing = 0;
    for (int y = 0; y < 32 * scale; ++y) {
        for (int x = iconX * scale; x < (iconX + 32) * scale; ++x) {
            if (onWhite.pixel(x, y) != onBlack.pixel(x, y))
                continue; // shows through
            ++opaque;
            agreeing += isDark(onWhite.pixel(x, y)) == isDark(theirs.pixel(x, y));
        }
    }
    const qreal iconAgreement = 100.0 * agreeing / opaque;
    qInfo("icon: dark and light agree on %.2f%% of %d opaque pixels", iconAgreement, opaque);
    QVERIFY2(iconAgreement >= 90, qPrintable(QString::number(iconAgreement)));

    const QRect ours = darkBox(onWhite, labelTop * scale);
    const QRect their = darkBox(theirs, labelTop * scale);
    const int ourInk = darkCount(onWhite, labelTop * scale);
    const int theirInk = darkCount(theirs, labelTop * scale);
    qInfo("label: ink box ours %d,%d-%d,%d, libwmf %d,%d-%d,%d; ink ours %d, libwmf %d pixels",
          ours.left(), ours.top(), ours.right(), ours.bottom(),
          their.left(), their.top(), their.right(), their.bottom(), ourInk, theirInk);
    QVERIFY(!ours.isEmpty() && !their.isEmpty());
    QVERIFY(qAbs(ours.left() - their.left()) <= scale);
    QVERIFY(qAbs(ours.right() - their.right()) <= scale);
    QVERIFY(qAbs(ours.top() - their.top()) <= scale);
    QVERIFY(qAbs(ours.bottom() - their.bottom()) <= scale);
    QVERIFY(qAbs(ourInk - theirInk) <= theirInk * 0.15);
}

void MetafileTest::bitmapRecords_data()
{
    QTest::addColumn<bool>("topDown");
    QTest::addRow("bottom-up bitmaps") << false;
    QTest::addRow("top-down bitmaps") << true;
}

void MetafileTest::bitmapRecords()
{
    // A 4 x 2 window: a 2 x 2 image copied (SRCCOPY) onto its left half
    // through META_DIBSTRETCHBLT, and onto the right half through
    // META_STRETCHDIB only the image's top right pixel, stretched. In a
    // bottom-up bitmap the source's y counts from the bottom row.
    QFETCH(bool, topDown);
    QByteArray stretchBlt = QByteArray(4, '\0') + words({2, 2, 0, 0, 2, 2, 0, 0}) + smallDib(topDown);
    putU32(stretchBlt, 0, srcCopy);
    const int topRowY = topDown ? 0 : 1;
    QByteArray stretchDib =
        QByteArray(4, '\0') + words({0, 1, 1, topRowY, 1, 2, 2, 0, 2}) + smallDib(topDown);
    putU32(stretchDib, 0, srcCopy);
    const QByteArray wmf = metafileOf({
        {setWindowOrgFunction, words({0, 0})},
        {setWindowExtFunction, words({2, 4})},
        {dibStretchBltFunction, stretchBlt},
        {stretchDibFunction, stretchDib},
        {eofFunction, {}},
    });
    QString error;
    const std::optional<Metafile> metafile = Metafile::parse(wmf, &error);
    QVERIFY2(metafile, qPrintable(error));
    QCOMPARE(metafile->logicalSize(), QSize(4, 2));
    QImage image(40, 20, QImage::Format_RGB32);
    image.fill(Qt::gray);
    image = rendered(*metafile, image, QRectF(0, 0, 40, 20));
    QCOMPARE(image.pixelColor(5, 5), QColor(Qt::red));      // the DIB's top row
    QCOMPARE(image.pixelColor(15, 5), QColor(Qt::white));
    QCOMPARE(image.pixelColor(5, 15), QColor(Qt::blue));    // its bottom row
    QCOMPARE(image.pixelColor(15, 15), QColor(Qt::green));
    QCOMPARE(image.pixelColor(25, 5), QColor(Qt::white));   // the top right pixel, stretched
    QCOMPARE(image.pixelColor(35, 15), QColor(Qt::white));
}

void MetafileTest::bitmapBoundsFollowTheWindow()
{
    // The same 2 x 2 bitmap placed at (4, 4) twice: in a 10 x 10 window whose
    // origin has moved to (2, 2), then after the window has grown to 20 x 20.
    // On a 100 x 100 target they cover 20..40 and 10..20 each way.
    QByteArray stretchBlt = QByteArray(4, '\0') + words({2, 2, 0, 0, 2, 2, 4, 4}) + smallDib(false);
    putU32(stretchBlt, 0, srcCopy);
    const QByteArray wmf = metafileOf({
        {setWindowExtFunction, words({10, 10})},
        {setWindowOrgFunction, words({2, 2})},
        {dibStretchBltFunction, stretchBlt},
        {setWindowExtFunction, words({20, 20})},
        {dibStretchBltFunction, stretchBlt},
        {eofFunction, {}},
    });
    QString error;
    const std::optional<Metafile> metafile = Metafile::parse(wmf, &error);
    QVERIFY2(metafile, qPrintable(error));
    QCOMPARE(metafile->bitmapBounds(QRectF(0, 0, 100, 100)), QRectF(10, 10, 30, 30));
}

void MetafileTest::textOutWithDefaults()
{
    // META_TEXTOUT with the defaults: no font selected, left and top
    // alignment, an opaque white background behind black text.
    const QByteArray wmf = metafileOf({
        {setWindowExtFunction, words({20, 100})},
        {textOutFunction, words({2}) + QByteArray("Lv") + words({2, 50})},
        {eofFunction, {}},
    });
    QString error;
    const std::optional<Metafile> metafile = Metafile::parse(wmf, &error);
    QVERIFY2(metafile, qPrintable(error));
    QImage image(100, 20, QImage::Format_RGB32);
    image.fill(Qt::gray);
    image = rendered(*metafile, image, QRectF(0, 0, 100, 20));
    QCOMPARE(image.pixelColor(49, 10), QColor(Qt::gray));   // left of the reference point
    QCOMPARE(image.pixelColor(50, 0), QColor(Qt::gray));    // above the top
    bool dark = false;
    bool white = false;
    for (int y = 2; y < 20; ++y) {
        for (int x = 50; x < 100; ++x) {
            dark = dark || isDark(image.pixel(x, y));
            white = white || image.pixelColor(x, y) == QColor(Qt::white);
        }
    }
    QVERIFY(dark);
    QVERIFY(white);
}

void MetafileTest::extTextOutRectangle()
{
    // ETO_OPAQUE fills the rectangle with the background colour, ETO_CLIPPED
    // keeps the text inside it; its right and bottom edges lie outside.
    const QByteArray wmf = metafileOf({
        {setWindowExtFunction, words({20, 100})},
        {0x0201, words({0x00FF, 0})},                                  // SETBKCOLOR red
        {setBkModeFunction, words({1})},                               // TRANSPARENT
        {extTextOutFunction, words({0, 10, 6, 2 | 4, 10, 0, 30, 20}) + QByteArray("WWWWWW")},
        {eofFunction, {}},
    });
    QString error;
    const std::optional<Metafile> metafile = Metafile::parse(wmf, &error);
    QVERIFY2(metafile, qPrintable(error));
    QImage image(100, 20, QImage::Format_RGB32);
    image.fill(Qt::gray);
    image = rendered(*metafile, image, QRectF(0, 0, 100, 20));
    QCOMPARE(image.pixelColor(9, 19), QColor(Qt::gray));
    QCOMPARE(image.pixelColor(10, 19), QColor(Qt::red));
    QCOMPARE(image.pixelColor(29, 19), QColor(Qt::red));
    QCOMPARE(image.pixelColor(30, 19), QColor(Qt::gray));
    bool darkInside = false;
    for (int y = 0; y < 20; ++y) {
        for (int x = 0; x < 100; ++x) {
            if (x >= 10 && x < 30)
                darkInside = darkInside || isDark(image.pixel(x, y));
            else
                QCOMPARE(image.pixelColor(x, y), QColor(Qt::gray));
        }
    }
    QVERIFY(darkInside);
}

void MetafileTest::hugeFontAtHugeScale()
{
    // The largest character height drawn a million times its size: the font
    // gets the largest pixel size the player gives, so its opaque red
    // background covers the whole image, rather than a size that no int
    // holds.
    const QByteArray font = words({-32768, 0, 0, 0, 400}) + QByteArray(8, '\0') + QByteArray("Sans\0\0", 6);
    const QByteArray wmf = metafileOf({
        {setWindowExtFunction, words({1, 1})},
        {createFontFunction, font},
        {selectObjectFunction, words({0})},
        {0x0201, words({0x00FF, 0})},                                  // SETBKCOLOR red
        {textOutFunction, words({1}) + QByteArray("x\0", 2) + words({0, 0})},
        {eofFunction, {}},
    });
    QString error;
    const std::optional<Metafile> metafile = Metafile::parse(wmf, &error);
    QVERIFY2(metafile, qPrintable(error));
    QImage image(20, 20, QImage::Format_RGB32);
    image.fill(Qt::gray);
    image = rendered(*metafile, image, QRectF(0, 0, 1e6, 1e6));
    QCOMPARE(image.pixelColor(10, 10), QColor(Qt::red));
}

void MetafileTest::unknownRecordsSkipped()
{
    // An unknown record of 5 words before the end record changes nothing.
    QByteArray wmf = m_picture;
    const qsizetype eofAt = offsetOfRecord(wmf, eofFunction);
    QByteArray unknown(10, '\0');
    putU32(unknown, 0, 5);
    putU16(unknown, 4, 0x0999);
    wmf.insert(eofAt, unknown);
    putU32(wmf, 6, u32(wmf, 6) + 5);
    QString error;
    const std::optional<Metafile> metafile = Metafile::parse(wmf, &error);
    QVERIFY2(metafile, qPrintable(error));
    QCOMPARE(renderedOn(*metafile, Qt::white, 2), renderedOn(*m_metafile, Qt::white, 2));
}

void MetafileTest::damagedMetafile_data()
{
    using Damage = std::function<void(QByteArray &)>;
    QTest::addColumn<Damage>("damage");
    QTest::addColumn<QString>("message");

    const QByteArray picture = recordingPictureMetafile();
    const qsizetype mapMode = offsetOfRecord(picture, setMapModeFunction);
    const qsizetype mask = offsetOfRecord(picture, stretchDibFunction, 0);
    const qsizetype colour = offsetOfRecord(picture, stretchDibFunction, 1);
    const qsizetype select = offsetOfRecord(picture, selectObjectFunction);
    const qsizetype remove = offsetOfRecord(picture, deleteObjectFunction);
    const qsizetype text = offsetOfRecord(picture, extTextOutFunction);
    const qsizetype eof = offsetOfRecord(picture, eofFunction);
    const qsizetype maskDib = mask + 6 + 22;
    const qsizetype colourDib = colour + 6 + 22;

    QTest::addRow("empty") << Damage([](QByteArray &w) { w.clear(); }) << "header is cut off";
    QTest::addRow("header cut off") << Damage([](QByteArray &w) { w.truncate(12); }) << "header is cut off";
    QTest::addRow("unknown type") << Damage([](QByteArray &w) { putU16(w, 0, 3); }) << "type 3";
    QTest::addRow("header size 8") << Damage([](QByteArray &w) { putU16(w, 2, 8); }) << "header size 8";
    QTest::addRow("unknown version") << Damage([](QByteArray &w) { putU16(w, 4, 0x0200); }) << "version";
    QTest::addRow("file cut off") << Damage([](QByteArray &w) { w.chop(100); }) << "declares 3628 bytes";
    QTest::addRow("file size below header") << Damage([](QByteArray &w) { putU32(w, 6, 4); }) << "declares 8 bytes";
    for (quint32 size : {0u, 1u, 2u}) {
        QTest::addRow("record size %u", size)
            << Damage([=](QByteArray &w) { putU32(w, mapMode, size); }) << "fewer than its own 3";
    }
    QTest::addRow("record size past the end")
        << Damage([=](QByteArray &w) { putU32(w, mask, 0x10000); }) << "past the end";
    QTest::addRow("end record past the end")
        << Damage([=](QByteArray &w) { putU32(w, eof, 4); }) << "past the end";
    QTest::addRow("no end record")
        << Damage([=](QByteArray &w) { putU16(w, eof + 4, 0x0999); }) << "without its end record";
    QTest::addRow("record header cut off")
        << Damage([=](QByteArray &w) { w.chop(2); putU32(w, 6, u32(w, 6) - 1); }) << "cut off";
    QTest::addRow("select object 1 of 1")
        << Damage([=](QByteArray &w) { putU16(w, select + 6, 1); }) << "selects object 1";
    QTest::addRow("delete object 7")
        << Damage([=](QByteArray &w) { putU16(w, remove + 6, 7); }) << "deletes object 7";
    QTest::addRow("object table of no slot")
        << Damage([](QByteArray &w) { putU16(w, 10, 0); }) << "slots of the object table";
    QTest::addRow("window extent zero")
        << Damage([=](QByteArray &w) { putU16(w, offsetOfRecord(w, setWindowExtFunction) + 6, 0); })
        << "window extent";
    QTest::addRow("bitmap header past the record")
        << Damage([=](QByteArray &w) { putU32(w, maskDib, 4000); }) << "bitmap header of 4000 bytes";
    QTest::addRow("bitmap core header")
        << Damage([=](QByteArray &w) { putU32(w, colourDib, 12); }) << "header size 12";
    QTest::addRow("bitmap width 0")
        << Damage([=](QByteArray &w) { putU32(w, maskDib + 4, 0); }) << "bitmap of 0 x 32";
    QTest::addRow("bitmap height 0")
        << Damage([=](QByteArray &w) { putU32(w, colourDib + 8, 0); }) << "bitmap of 32 x 0";
    QTest::addRow("bitmap of a billion columns")
        << Damage([=](QByteArray &w) { putU32(w, colourDib + 4, 1000000000); }) << "bitmap of 1000000000";
    QTest::addRow("bitmap twice as high as its pixels")
        << Damage([=](QByteArray &w) { putU32(w, colourDib + 8, 64); }) << "needs 6256 bytes";
    QTest::addRow("7 bits per pixel")
        << Damage([=](QByteArray &w) { putU16(w, maskDib + 14, 7); }) << "7 bits per pixel";
    QTest::addRow("2 planes")
        << Damage([=](QByteArray &w) { putU16(w, maskDib + 12, 2); }) << "2 planes";
    QTest::addRow("compressed bitmap")
        << Damage([=](QByteArray &w) { putU32(w, maskDib + 16, 1); }) << "compressed";
    QTest::addRow("colour table of 3 entries for 1 bit")
        << Damage([=](QByteArray &w) { putU32(w, maskDib + 32, 3); }) << "3 entries for 1 bits";
    QTest::addRow("colour table past the record")
        << Damage([=](QByteArray &w) { putU32(w, colourDib + 32, 1000); }) << "the record holds";
    QTest::addRow("source wider than the bitmap")
        << Damage([=](QByteArray &w) { putU16(w, mask + 6 + 8, 33); }) << "lies outside";
    QTest::addRow("text longer than its record")
        << Damage([=](QByteArray &w) { putU16(w, text + 6 + 4, 200); }) << "parameters";
    QTest::addRow("text of negative length")
        << Damage([=](QByteArray &w) { putU16(w, text + 6 + 4, 0xFFFF); }) << "text length -1";
    QTest::addRow("rectangle cut off")
        << Damage([](QByteArray &w) {
               // Clipped text whose record ends before its rectangle.
               w = metafileOf({{setWindowExtFunction, words({50, 57})},
                               {extTextOutFunction, words({0, 0, 0, 4})},
                               {eofFunction, {}}});
           })
        << "8 bytes of parameters, 16 needed";
}

void MetafileTest::damagedMetafile()
{
    using Damage = std::function<void(QByteArray &)>;
    QFETCH(Damage, damage);
    QFETCH(QString, message);
    QByteArray wmf = m_picture;
    damage(wmf);
    QString error;
    const std::optional<Metafile> metafile = Metafile::parse(wmf, &error);
    QVERIFY(!metafile);
    QVERIFY2(error.contains(message), qPrintable(error));
}

void MetafileTest::everyTruncationRejected()
{
    for (qsizetype length = 0; length < m_picture.size(); ++length) {
        QString error;
        QVERIFY(!Metafile::parse(QByteArrayView(m_picture).first(length), &error));
        QVERIFY(!error.isEmpty());
    }
}

void MetafileTest::flippedBytesNeverCrash()
{
    // Random damage anywhere: each result is an error or a picture that draws.
    QRandomGenerator random(20090301);
    QImage image(57, 50, QImage::Format_RGB32);
    for (int round = 0; round < 2000; ++round) {
        QByteArray wmf = m_picture;
        for (int flips = 1 + random.bounded(4); flips > 0; --flips)
            wmf[random.bounded(wmf.size())] = char(random.bounded(256));
        QString error;
        const std::optional<Metafile> metafile = Metafile::parse(wmf, &error);
        if (!metafile) {
            QVERIFY(!error.isEmpty());
            continue;
        }
        QPainter painter(&image);
        metafile->render(painter, QRectF(0, 0, 57, 50));
    }
}

QTEST_MAIN(MetafileTest)
#include "tst_metafile.moc"
