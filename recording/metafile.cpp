/*
 * Parses a Windows metafile held in bytes into a list of commands, then plays that list onto a
 * QPainter. MetafileParser reads the header, then walks the records once, checking every size
 * before reading, keeping a table of used object slots and turning the records it draws into
 * Metafile commands; Metafile::parse runs it and passes on its error text. For playback, a
 * PlayState takes up the state-setting commands in file order (window origin and extent, objects,
 * colours, alignment) and maps logical coordinates onto the target rectangle, while drawBitmap and
 * drawText draw the rest. bitmapBounds replays the same state to find where bitmaps land. A
 * command's effect depends on all state commands before it: later window changes move only later
 * drawing, and a select finds only fonts created earlier.
 */
#include "metafile.h"

#include "picture/metafile_records.h"

#include <QFontMetricsF>
#include <QPaintEngine>
#include <QPainter>
#include <QtEndian>
#include <cstdlib>

using namespace MetafileRecord;

namespace {

// Bitmaps wider or higher than this are refused before any allocation.
constexpr qint64 maxBitmapSide = 8192;

// Font sizes are whole pixels in an int, and a picture drawn at many times
// its size asks for more. A glyph this large already fills any screen.
constexpr qreal maxFontPixels = 16384;

// These readers do no bounds checks: every caller first makes sure that the bytes from at onward
// lie inside the view, usually through needs().
quint16 readU16(QByteArrayView bytes, qsizetype at)
{
    return qFromLittleEndian<quint16>(bytes.data() + at);
}

qint16 readI16(QByteArrayView bytes, qsizetype at)
{
    return qFromLittleEndian<qint16>(bytes.data() + at);
}

quint32 readU32(QByteArrayView bytes, qsizetype at)
{
    return qFromLittleEndian<quint32>(bytes.data() + at);
}

qint32 readI32(QByteArrayView bytes, qsizetype at)
{
    return qFromLittleEndian<qint32>(bytes.data() + at);
}

// Takes red, green and blue from the first three bytes in that order; the fourth byte of the
// 4-byte value is not read, and callers check for all 4 bytes.
QColor readColorRef(QByteArrayView bytes, qsizetype at)
{
    return QColor(quint8(bytes[at]), quint8(bytes[at + 1]), quint8(bytes[at + 2]));
}

// Windows-1252: Latin-1 but for 0x80-0x9F.
QString decodeWindows1252(QByteArrayView bytes)
{
    static constexpr char16_t high[32] = {
        0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
        0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
        0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
        0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
    };
    QString text;
    // Each byte becomes exactly one UTF-16 unit, so the final length equals the byte count.
    text.reserve(bytes.size());
    for (char byte : bytes) {
        const auto code = quint8(byte);
        // Only bytes 0x80 to 0x9F go through the table, indexed by the byte minus 0x80; every
        // other byte keeps its own value as the code point.
        text.append(code >= 0x80 && code < 0xA0 ? QChar(high[code - 0x80]) : QChar(code));
    }
    return text;
}

// Rounds an odd count up to the next even one, because record strings are padded to whole 16-bit
// words: 5 gives 6, while 6 stays 6.
qsizetype paddedToWord(qsizetype bytes)
{
    return bytes + (bytes & 1);
}

} // namespace

// Walks the records once, checking each before it is used, and turns the
// ones the player draws into commands.
class MetafileParser
{
public:
    // Holds only a view, so the bytes must outlive run(). run() moves the collected metafile out,
    // so a parser gives its result once.
    explicit MetafileParser(QByteArrayView bytes) : m_bytes(bytes) { }

    std::optional<Metafile> run();
    QString error() const { return m_error; }

private:
    // Stores the message and returns false so handlers can end with return fail(...); failRecord
    // adds the current record's function and offset to it.
    bool fail(const QString &message);
    bool failRecord(const QString &message);
    // True when parameters hold at least bytes bytes; otherwise records a failure naming both
    // sizes.
    bool needs(QByteArrayView parameters, qsizetype bytes);
    bool handleRecord(quint16 function, QByteArrayView parameters);
    bool handleBitmap(quint32 rasterOperation, quint16 colorUsage, QByteArrayView geometry,
                      QByteArrayView dib);
    std::optional<QImage> readDib(QByteArrayView dib, bool *bottomUp);
    bool createObject(std::optional<Metafile::Font> font);
    bool checkSlot(quint16 slot, const char *what);
    bool handleFont(QByteArrayView parameters);
    bool handleText(QPoint reference, QByteArrayView text, QByteArrayView advances,
                    quint16 options, QRect rectangle);

    QByteArrayView m_bytes;
    Metafile m_metafile;
    // One flag per object slot, sized by the header's object count: true while a slot holds an
    // object that was created and not yet deleted.
    std::vector<bool> m_slotUsed;
    // Set before each record is handled, so that failRecord can name the record that failed.
    qsizetype m_recordAt = 0;
    quint16 m_recordFunction = 0;
    QString m_error;
};

bool MetafileParser::fail(const QString &message)
{
    m_error = message;
    return false;
}

bool MetafileParser::failRecord(const QString &message)
{
    // With function 0x12 at byte 18, the message reads "record 0x0012 at byte 18: ", followed by
    // the text: the function is shown as four hex digits padded with zeros.
    return fail(QStringLiteral("record 0x%1 at byte %2: %3")
                    .arg(m_recordFunction, 4, 16, QLatin1Char('0'))
                    .arg(m_recordAt)
                    .arg(message));
}

bool MetafileParser::needs(QByteArrayView parameters, qsizetype bytes)
{
    if (parameters.size() >= bytes)
        return true;
    return failRecord(QStringLiteral("%1 bytes of parameters, %2 needed")
                          .arg(parameters.size())
                          .arg(bytes));
}

std::optional<Metafile> MetafileParser::run()
{
    if (m_bytes.size() < headerBytes) {
        fail(QStringLiteral("the metafile header is cut off: %1 bytes, %2 needed")
                 .arg(m_bytes.size())
                 .arg(headerBytes));
        return std::nullopt;
    }
    const quint16 type = readU16(m_bytes, 0);
    const quint16 headerSize = readU16(m_bytes, 2);
    const quint16 version = readU16(m_bytes, 4);
    // The header gives the size in 16-bit words. Doubling it in qint64 keeps a large count from
    // overflowing: 0x80000000 words becomes 2^32 bytes.
    const qint64 fileBytes = qint64(readU32(m_bytes, 6)) * 2;
    const quint16 objects = readU16(m_bytes, 10);
    if (type != memoryMetafile && type != diskMetafile) {
        fail(QStringLiteral("metafile type %1 is neither memory (1) nor disk (2)").arg(type));
        return std::nullopt;
    }
    if (headerSize != headerWords) {
        fail(QStringLiteral("metafile header size %1 words, not %2").arg(headerSize).arg(headerWords));
        return std::nullopt;
    }
    if (version != versionWithDibs && version != versionWithoutDibs) {
        fail(QStringLiteral("metafile version 0x%1 unknown").arg(version, 4, 16, QLatin1Char('0')));
        return std::nullopt;
    }
    // A declared size smaller than the buffer is accepted, and the bytes past it are never read,
    // because the walk stops at fileBytes.
    if (fileBytes < headerBytes || fileBytes > m_bytes.size()) {
        fail(QStringLiteral("the metafile declares %1 bytes, %2 are present")
                 .arg(fileBytes)
                 .arg(m_bytes.size()));
        return std::nullopt;
    }
    // With zero slots, any record that creates an object fails the parse.
    m_metafile.m_objectSlots = objects;
    m_slotUsed.assign(objects, false);

    // Every record advances by its declared size of at least 3 words, so the
    // walk ends after at most fileBytes / 6 records.
    const qsizetype end = qsizetype(fileBytes);
    qsizetype at = headerBytes;
    bool ended = false;
    while (at < end) {
        m_recordAt = at;
        m_recordFunction = 0;
        // The size and function fields must be readable before either can be trusted.
        if (end - at < recordHeaderBytes) {
            fail(QStringLiteral("record at byte %1 is cut off").arg(at));
            return std::nullopt;
        }
        const qint64 recordBytes = qint64(readU32(m_bytes, at)) * 2;
        m_recordFunction = readU16(m_bytes, at + 4);
        // A declared size of 0 would never advance at, so anything shorter than the record's own
        // header is refused rather than looped on.
        if (recordBytes < recordHeaderBytes) {
            failRecord(QStringLiteral("declares %1 words, fewer than its own 3").arg(recordBytes / 2));
            return std::nullopt;
        }
        // Compared in qint64, so a huge declared size cannot wrap into a small one.
        if (recordBytes > end - at) {
            failRecord(QStringLiteral("declares %1 bytes, past the end of the metafile").arg(recordBytes));
            return std::nullopt;
        }
        // The end record stops the walk; records after it inside fileBytes are ignored.
        if (m_recordFunction == Eof) {
            ended = true;
            break;
        }
        // Parameters exclude the record header, and their size follows the declared record size,
        // not what a handler expects; each handler checks the size with needs().
        const QByteArrayView parameters =
            m_bytes.sliced(at + recordHeaderBytes, qsizetype(recordBytes) - recordHeaderBytes);
        if (!handleRecord(m_recordFunction, parameters))
            return std::nullopt;
        at += qsizetype(recordBytes);
    }
    if (!ended) {
        fail(QStringLiteral("the metafile ends without its end record"));
        return std::nullopt;
    }
    // The mapping divides by the extent, so a metafile with no window extent cannot be played and
    // is refused.
    if (!m_metafile.m_logicalSize.isValid()) {
        fail(QStringLiteral("the metafile sets no window extent"));
        return std::nullopt;
    }
    return std::move(m_metafile);
}

bool MetafileParser::handleRecord(quint16 function, QByteArrayView parameters)
{
    auto &commands = m_metafile.m_commands;
    switch (function) {
    case SetWindowOrg:
        if (!needs(parameters, 4))
            return false;
        // The record stores y before x, so the second value becomes x: stored values 10 then 20
        // give an origin of (20, 10).
        commands.push_back(Metafile::WindowOrigin{{readI16(parameters, 2), readI16(parameters, 0)}});
        return true;
    case SetWindowExt: {
        if (!needs(parameters, 4))
            return false;
        // Stored height first, then width. Negative sides are kept, because they mirror the
        // picture when mapped; zero is refused, because PlayState::map divides by it.
        const QSize extent(readI16(parameters, 2), readI16(parameters, 0));
        if (extent.width() == 0 || extent.height() == 0)
            return failRecord(QStringLiteral("window extent %1 x %2").arg(extent.width()).arg(extent.height()));
        // Only the first extent sets the logical size, and it keeps the absolute values; later
        // extents change the mapping only through their command.
        if (!m_metafile.m_logicalSize.isValid())
            m_metafile.m_logicalSize = QSize(std::abs(extent.width()), std::abs(extent.height()));
        commands.push_back(Metafile::WindowExtent{extent});
        return true;
    }
    case SetMapMode:
        // A metafile picture is always played with its window mapped onto
        // the box it is drawn in, whatever mapping mode it names.
        return needs(parameters, 2);
    // 22 bytes: a 4-byte raster operation, a 2-byte colour usage and 16 bytes of geometry. The DIB
    // takes the rest.
    case StretchDib:
        // Operation, colour usage, then source and destination geometry.
        if (!needs(parameters, 22))
            return false;
        return handleBitmap(readU32(parameters, 0), readU16(parameters, 4),
                            parameters.sliced(6, 16), parameters.sliced(22));
    case DibStretchBlt:
        // The form without a bitmap (14 words in all) combines the
        // destination with itself or a brush; this player draws no brushes.
        if (parameters.size() == 28 - recordHeaderBytes)
            return true;
        // 20 bytes: the operation and the geometry. This form has no colour-usage field, so RGB
        // colours are assumed.
        if (!needs(parameters, 20))
            return false;
        return handleBitmap(readU32(parameters, 0), dibRgbColors, parameters.sliced(4, 16),
                            parameters.sliced(20));
    case CreateFontIndirect:
        return handleFont(parameters);
    case CreatePenIndirect:
    // These objects are never drawn, but each still takes a slot, so that the slot numbers in
    // later select and delete records point at the right objects.
    case CreateBrushIndirect:
    case CreatePalette:
    case CreatePatternBrush:
    case DibCreatePatternBrush:
    case CreateRegion:
        return createObject(std::nullopt);
    // The slot must hold a live object. The command is recorded for any kind of object, and
    // playback uses it only if the slot holds a font.
    case MetafileRecord::SelectObject: {
        if (!needs(parameters, 2))
            return false;
        const quint16 slot = readU16(parameters, 0);
        if (!checkSlot(slot, "selects"))
            return false;
        commands.push_back(Metafile::SelectObject{slot});
        return true;
    }
    case MetafileRecord::DeleteObject: {
        if (!needs(parameters, 2))
            return false;
        const quint16 slot = readU16(parameters, 0);
        if (!checkSlot(slot, "deletes"))
            return false;
        // A freed slot is again the lowest free one, so the next create takes it.
        m_slotUsed[slot] = false;
        commands.push_back(Metafile::DeleteObject{slot});
        return true;
    }
    case SetTextColor:
        if (!needs(parameters, 4))
            return false;
        commands.push_back(Metafile::TextColor{readColorRef(parameters, 0)});
        return true;
    case SetBkColor:
        if (!needs(parameters, 4))
            return false;
        commands.push_back(Metafile::BackgroundColor{readColorRef(parameters, 0)});
        return true;
    case SetBkMode: {
        if (!needs(parameters, 2))
            return false;
        const quint16 mode = readU16(parameters, 0);
        // Any other mode is passed over without an error, and the previous mode stays in force.
        if (mode == transparentBackground || mode == opaqueBackground)
            commands.push_back(Metafile::BackgroundMode{mode == opaqueBackground});
        return true;
    }
    case SetTextAlign:
        if (!needs(parameters, 2))
            return false;
        commands.push_back(Metafile::TextAlign{readU16(parameters, 0)});
        return true;
    // With length 5, the string takes 6 bytes from offset 2, y is at 8 and x at 10, so 12 bytes
    // are needed in all.
    case TextOut: {
        // Length, string padded to a word, y, x.
        if (!needs(parameters, 2))
            return false;
        const qint16 length = readI16(parameters, 0);
        if (length < 0)
            return failRecord(QStringLiteral("text length %1").arg(length));
        const qsizetype stringBytes = paddedToWord(length);
        if (!needs(parameters, 2 + stringBytes + 4))
            return false;
        const QPoint reference(readI16(parameters, 2 + stringBytes + 2), readI16(parameters, 2 + stringBytes));
        // The text slice has the unpadded length; TextOut has no advances, no options and no
        // rectangle.
        return handleText(reference, parameters.sliced(2, length), {}, 0, {});
    }
    case ExtTextOut: {
        // y, x, length, options, [rectangle], string padded to a word, [advances].
        if (!needs(parameters, 8))
            return false;
        const QPoint reference(readI16(parameters, 2), readI16(parameters, 0));
        const qint16 length = readI16(parameters, 4);
        const quint16 options = readU16(parameters, 6);
        if (length < 0)
            return failRecord(QStringLiteral("text length %1").arg(length));
        qsizetype at = 8;
        QRect rectangle;
        // The rectangle is present only when the opaque or clipped option is set.
        if (options & (etoOpaque | etoClipped)) {
            if (!needs(parameters, at + 8))
                return false;
            // Left, top, right, bottom; right and bottom lie outside.
            const int left = readI16(parameters, at);
            const int top = readI16(parameters, at + 2);
            // Right and bottom are exclusive, so they become width and height directly: left 10,
            // top 20, right 30, bottom 25 gives a 20 x 5 QRect at (10, 20).
            rectangle = QRect(left, top, readI16(parameters, at + 4) - left, readI16(parameters, at + 6) - top);
            at += 8;
        }
        // Only the unpadded string must be present. If the padding then runs past the end, the
        // check for advances below simply fails.
        if (!needs(parameters, at + length))
            return false;
        const QByteArrayView text = parameters.sliced(at, length);
        at += paddedToWord(length);
        // The advances are optional: present when the record has room for them.
        QByteArrayView advances;
        // With no rectangle and length 3, the text lies in bytes 8 to 10, padding moves at to 12,
        // and advances are read only if 6 more bytes follow.
        if (parameters.size() >= at + qsizetype(length) * 2)
            advances = parameters.sliced(at, qsizetype(length) * 2);
        return handleText(reference, text, advances, options, rectangle);
    }
    default:
        return true; // a record this player does not draw
    }
}

bool MetafileParser::handleBitmap(quint32 rasterOperation, quint16 colorUsage, QByteArrayView geometry,
                                  QByteArrayView dib)
{
    // Geometry, in record order: source height, width, y, x, then
    // destination height, width, y, x.
    const int sourceHeight = readI16(geometry, 0);
    const int sourceWidth = readI16(geometry, 2);
    const int sourceY = readI16(geometry, 4);
    const int sourceX = readI16(geometry, 6);
    const int targetHeight = readI16(geometry, 8);
    const int targetWidth = readI16(geometry, 10);
    const int targetY = readI16(geometry, 12);
    const int targetX = readI16(geometry, 14);

    // Palette-index colours refer to a logical palette this player does not keep.
    if (colorUsage != dibRgbColors)
        return true;
    bool bottomUp = true;
    std::optional<QImage> image = readDib(dib, &bottomUp);
    if (!image)
        return false;
    // Each value comes from 16 bits, so these int sums cannot overflow. The source must lie wholly
    // inside the decoded bitmap before it is copied.
    if (sourceWidth <= 0 || sourceHeight <= 0 || sourceX < 0 || sourceY < 0
        || sourceX + sourceWidth > image->width() || sourceY + sourceHeight > image->height()) {
        return failRecord(QStringLiteral("source %1 x %2 at %3, %4 lies outside the %5 x %6 bitmap")
                              .arg(sourceWidth).arg(sourceHeight).arg(sourceX).arg(sourceY)
                              .arg(image->width()).arg(image->height()));
    }
    // Other raster operations are accepted but not drawn, and a zero-sized target draws nothing.
    // Negative target sides are kept, so that drawBitmap can mirror the image.
    const bool drawn = rasterOperation == SrcCopy || rasterOperation == SrcAnd
        || rasterOperation == SrcInvert || rasterOperation == SrcPaint;
    if (!drawn || targetWidth == 0 || targetHeight == 0)
        return true;
    // In a bottom-up bitmap the source's y counts from the bottom row; the
    // image's rows run top down.
    const int top = bottomUp ? image->height() - sourceY - sourceHeight : sourceY;
    const QRect source(sourceX, top, sourceWidth, sourceHeight);
    m_metafile.m_commands.push_back(Metafile::Bitmap{
        image->copy(source), QRect(targetX, targetY, targetWidth, targetHeight), rasterOperation});
    return true;
}

std::optional<QImage> MetafileParser::readDib(QByteArrayView dib, bool *bottomUp)
{
    // BITMAPINFOHEADER, or a later, longer form that begins with it.
    if (dib.size() < 4) {
        failRecord(QStringLiteral("the bitmap header is cut off"));
        return std::nullopt;
    }
    const quint32 infoBytes = readU32(dib, 0);
    if (infoBytes < bitmapInfoHeaderBytes) {
        failRecord(QStringLiteral("bitmap header size %1, not a BITMAPINFOHEADER").arg(infoBytes));
        return std::nullopt;
    }
    if (infoBytes > quint32(dib.size())) {
        failRecord(QStringLiteral("bitmap header of %1 bytes, %2 left in the record").arg(infoBytes).arg(dib.size()));
        return std::nullopt;
    }
    const qint64 width = readI32(dib, 4);
    const qint64 signedHeight = readI32(dib, 8);
    const quint16 planes = readU16(dib, 12);
    const quint16 bitCount = readU16(dib, 14);
    const quint32 compression = readU32(dib, 16);
    const quint32 coloursUsed = readU32(dib, 32);
    // A negative height marks rows stored top down. The qint64 makes it safe to negate the
    // smallest int32.
    const qint64 height = signedHeight < 0 ? -signedHeight : signedHeight;
    // The side limit caps the image allocated below at 8192 x 8192 pixels.
    if (width <= 0 || height == 0 || width > maxBitmapSide || height > maxBitmapSide) {
        failRecord(QStringLiteral("bitmap of %1 x %2 pixels").arg(width).arg(signedHeight));
        return std::nullopt;
    }
    // Only 1, 4, 8 and 24 bits per pixel are read; other depths, such as 16 and 32, are refused.
    if (planes != 1 || (bitCount != 1 && bitCount != 4 && bitCount != 8 && bitCount != 24)) {
        failRecord(QStringLiteral("bitmap of %1 planes, %2 bits per pixel").arg(planes).arg(bitCount));
        return std::nullopt;
    }
    if (compression != 0) {
        failRecord(QStringLiteral("compressed bitmap (method %1)").arg(compression));
        return std::nullopt;
    }
    // Indexed bitmaps: the table holds the colours used, or all 2^n. With
    // 24 bits the table only helps palette displays and is skipped.
    qint64 tableEntries = coloursUsed;
    // At 4 bits the table can hold up to 16 entries: a count of 0 means 16, and 20 is refused. At
    // 24 bits the count is not capped, and its bytes are still skipped before the pixels.
    if (bitCount <= 8) {
        const qint64 maxEntries = qint64(1) << bitCount;
        if (tableEntries > maxEntries) {
            failRecord(QStringLiteral("colour table of %1 entries for %2 bits per pixel").arg(tableEntries).arg(bitCount));
            return std::nullopt;
        }
        if (tableEntries == 0)
            tableEntries = maxEntries;
    }
    // Rows are padded to 4 bytes: 10 pixels at 4 bits take 40 bits, so 8 bytes; at 24 bits they
    // take 240 bits, so 32 bytes.
    const qint64 rowBytes = (width * bitCount + 31) / 32 * 4;
    const qint64 pixelsAt = qint64(infoBytes) + tableEntries * 4;
    // This check covers every table entry and pixel byte read below, so the reads need no checks
    // of their own. The sizes stay far within qint64.
    if (pixelsAt + rowBytes * height > dib.size()) {
        failRecord(QStringLiteral("bitmap of %1 x %2 at %3 bits needs %4 bytes, the record holds %5")
                       .arg(width).arg(height).arg(bitCount)
                       .arg(pixelsAt + rowBytes * height).arg(dib.size()));
        return std::nullopt;
    }

    QList<QRgb> table;
    if (bitCount <= 8) {
        for (qint64 entry = 0; entry < tableEntries; ++entry) {
            const qsizetype at = qsizetype(infoBytes + entry * 4);
            // Table entries are stored as blue, green, red and one unused byte.
            table.append(qRgb(quint8(dib[at + 2]), quint8(dib[at + 1]), quint8(dib[at])));
        }
    }
    QImage image(int(width), int(height), QImage::Format_RGB32);
    // A failed allocation gives a null image rather than an exception, so it is reported as a
    // parse failure.
    if (image.isNull()) {
        failRecord(QStringLiteral("no memory for a bitmap of %1 x %2").arg(width).arg(height));
        return std::nullopt;
    }
    *bottomUp = signedHeight > 0;
    for (int y = 0; y < height; ++y) {
        // In a bottom-up bitmap, image row y reads file row height - 1 - y, so that image row 0 is
        // the top.
        const qsizetype rowAt = qsizetype(pixelsAt + rowBytes * (*bottomUp ? height - 1 - y : y));
        auto *line = reinterpret_cast<QRgb *>(image.scanLine(y));
        for (int x = 0; x < width; ++x) {
            if (bitCount == 24) {
                const qsizetype at = rowAt + qsizetype(x) * 3;
                line[x] = qRgb(quint8(dib[at + 2]), quint8(dib[at + 1]), quint8(dib[at]));
                continue;
            }
            const qint64 bit = qint64(x) * bitCount;
            const auto byte = quint8(dib[rowAt + qsizetype(bit / 8)]);
            // The leftmost pixel sits in the high bits. At 4 bits, x 2 gives bit 8, byte 1 and a
            // shift of 4, so the high nibble; x 3 gives a shift of 0, so the low nibble.
            const int index = (byte >> (8 - bitCount - bit % 8)) & ((1 << bitCount) - 1);
            // A colours-used count below 2^n leaves pixel values that no table entry covers.
            if (index >= table.size()) {
                failRecord(QStringLiteral("pixel %1, %2 refers to colour %3 of a table of %4")
                               .arg(x).arg(y).arg(index).arg(table.size()));
                return std::nullopt;
            }
            line[x] = table[index];
        }
    }
    return image;
}

bool MetafileParser::createObject(std::optional<Metafile::Font> font)
{
    // Takes the lowest free slot. The commands carry slot numbers, and playback stores objects by
    // them.
    for (int slot = 0; slot < int(m_slotUsed.size()); ++slot) {
        if (!m_slotUsed[slot]) {
            m_slotUsed[slot] = true;
            m_metafile.m_commands.push_back(Metafile::CreateObject{slot, std::move(font)});
            return true;
        }
    }
    return failRecord(QStringLiteral("creates an object, but all %1 slots of the object table are taken")
                          .arg(m_slotUsed.size()));
}

bool MetafileParser::checkSlot(quint16 slot, const char *what)
{
    // The slot must be within the header's count and must hold a live object, so selecting or
    // deleting an already deleted slot fails the parse.
    if (slot < m_slotUsed.size() && m_slotUsed[slot])
        return true;
    return failRecord(QStringLiteral("%1 object %2, which does not exist").arg(QLatin1String(what)).arg(slot));
}

bool MetafileParser::handleFont(QByteArrayView parameters)
{
    // LOGFONT: height, width, escapement, orientation, weight, italic,
    // underline, strike-out, character set, three precision and quality
    // bytes, pitch and family, then the face name up to its NUL (32 bytes at most).
    constexpr qsizetype faceAt = 18;
    constexpr qsizetype maxFaceBytes = 32;
    // Only the fixed fields are required; the face name may be empty or missing.
    if (!needs(parameters, faceAt))
        return false;
    Metafile::Font font;
    font.height = readI16(parameters, 0);
    font.weight = readI16(parameters, 8);
    font.italic = parameters[10] != 0;
    font.underline = parameters[11] != 0;
    font.strikeOut = parameters[12] != 0;
    font.pitchAndFamily = quint8(parameters[17]);
    QByteArrayView face = parameters.sliced(faceAt);
    // At most 32 bytes are looked at; without a NUL in them, all of these bytes become the name.
    face = face.first(qMin(face.size(), maxFaceBytes));
    const qsizetype nul = face.indexOf('\0');
    font.face = decodeWindows1252(nul < 0 ? face : face.first(nul));
    return createObject(std::move(font));
}

bool MetafileParser::handleText(QPoint reference, QByteArrayView text, QByteArrayView advances,
                                quint16 options, QRect rectangle)
{
    Metafile::Text command{reference, decodeWindows1252(text), {}, options, rectangle};
    // Advances are read in pairs, and an odd last byte is left out. ExtTextOut passes either
    // exactly two bytes per character or none.
    for (qsizetype at = 0; at + 1 < advances.size(); at += 2)
        command.advances.push_back(readI16(advances, at));
    m_metafile.m_commands.push_back(std::move(command));
    return true;
}

std::optional<Metafile> Metafile::parse(QByteArrayView wmf, QString *error)
{
    MetafileParser parser(wmf);
    std::optional<Metafile> metafile = parser.run();
    // error is written only on failure and may be null.
    if (!metafile && error)
        *error = parser.error();
    return metafile;
}

namespace {

QPainter::CompositionMode compositionFor(quint32 rasterOperation)
{
    // Copy and every other operation use plain source composition; only the three combining
    // operations become raster operations.
    switch (rasterOperation) {
    case SrcAnd:
        return QPainter::RasterOp_SourceAndDestination;
    case SrcInvert:
        return QPainter::RasterOp_SourceXorDestination;
    case SrcPaint:
        return QPainter::RasterOp_SourceOrDestination;
    default:
        return QPainter::CompositionMode_Source;
    }
}

// For devices without raster operations: the pixels that leave the
// destination unchanged (white under AND, black under XOR and OR) become
// transparent, the others are drawn as they are.
QImage keyedForDevicesWithoutRasterOps(const QImage &image, quint32 rasterOperation)
{
    // A copy replaces the destination, so nothing is keyed out.
    if (rasterOperation == SrcCopy)
        return image;
    const QRgb unchanged = rasterOperation == SrcAnd ? qRgb(255, 255, 255) : qRgb(0, 0, 0);
    QImage keyed = image.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < keyed.height(); ++y) {
        auto *line = reinterpret_cast<QRgb *>(keyed.scanLine(y));
        for (int x = 0; x < keyed.width(); ++x) {
            // Alpha is forced to opaque before comparing, so only the colour decides. A keyed
            // pixel becomes 0, which is fully transparent.
            if ((line[x] | 0xff000000) == unchanged)
                line[x] = 0;
        }
    }
    return keyed;
}

struct PlayState
{
    // Drawing follows the mapping from the window (origin, extent) onto target; extent starts at
    // the absolute logical size until a WindowExtent command replaces it.
    QRectF target;
    QPointF origin;
    QSizeF extent;
    // One entry per object slot, holding a font or nothing. Non-font objects and deleted slots
    // stay empty.
    std::vector<std::optional<Metafile::Font>> objects;
    // A copy of the selected font, so it stays in use after its slot is deleted.
    std::optional<Metafile::Font> font;
    QColor textColor = Qt::black;
    QColor backgroundColor = Qt::white;
    bool opaqueBackground = true;
    quint16 textAlign = 0;

    PlayState(const QRectF &drawnInto, QSizeF logicalSize, int objectSlots)
        : target(drawnInto)
        , extent(logicalSize)
        , objects(size_t(objectSlots))
    {
    }

    // Takes up a command that sets how later ones are drawn; false for one
    // that draws.
    bool apply(const Metafile::Command &command)
    {
        if (const auto *windowOrigin = std::get_if<Metafile::WindowOrigin>(&command)) {
            origin = windowOrigin->origin;
        } else if (const auto *windowExtent = std::get_if<Metafile::WindowExtent>(&command)) {
            extent = windowExtent->extent;
        } else if (const auto *create = std::get_if<Metafile::CreateObject>(&command)) {
            // Slot numbers were checked against the same object count during parsing, so they
            // index within objects.
            objects[size_t(create->slot)] = create->font;
        } else if (const auto *select = std::get_if<Metafile::SelectObject>(&command)) {
            // Selecting a pen, brush or other non-font keeps the current font.
            if (objects[size_t(select->slot)])
                font = objects[size_t(select->slot)];
        } else if (const auto *remove = std::get_if<Metafile::DeleteObject>(&command)) {
            objects[size_t(remove->slot)].reset();
        } else if (const auto *color = std::get_if<Metafile::TextColor>(&command)) {
            textColor = color->color;
        } else if (const auto *background = std::get_if<Metafile::BackgroundColor>(&command)) {
            backgroundColor = background->color;
        } else if (const auto *mode = std::get_if<Metafile::BackgroundMode>(&command)) {
            opaqueBackground = mode->opaque;
        } else if (const auto *align = std::get_if<Metafile::TextAlign>(&command)) {
            textAlign = align->flags;
        } else {
            return false;
        }
        return true;
    }

    QPointF map(QPointF logical) const
    {
        // Target (0, 0, 200, 100), origin (0, 0) and extent 1000 x 500 map logical (500, 250) to
        // (100, 50). A negative extent side flips that axis.
        return {target.left() + (logical.x() - origin.x()) * target.width() / extent.width(),
                target.top() + (logical.y() - origin.y()) * target.height() / extent.height()};
    }
    // Not normalized: a negative side tells that the picture is mirrored.
    QRectF map(const QRect &logical) const
    {
        // Maps the top-left corner and the exclusive bottom-right corner, so the sides come out
        // negative under a flipped axis.
        return {map(logical.topLeft()), map(QPointF(logical.x() + logical.width(), logical.y() + logical.height()))};
    }
    // Absolute scales, used for font size and text advances, where mirroring does not apply.
    qreal scaleX() const { return std::abs(target.width() / extent.width()); }
    qreal scaleY() const { return std::abs(target.height() / extent.height()); }
};

void drawBitmap(QPainter &painter, const PlayState &state, const Metafile::Bitmap &bitmap)
{
    const QRectF target = state.map(bitmap.target);
    // A negative mapped side mirrors the image, and the rectangle is then normalized, so the flip
    // is kept in the pixels.
    const QImage image = bitmap.image.mirrored(target.width() < 0, target.height() < 0);

    painter.save();
    // Antialiasing and smooth scaling are turned off, so that stretched pixels keep hard edges and
    // the raster operations see unblended colours.
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
    const QPaintEngine *engine = painter.paintEngine();
    // Engines with raster operations combine pixels as the record asks; others get the keyed image
    // drawn over. save and restore keep the composition mode from affecting later drawing.
    if (engine && engine->hasFeature(QPaintEngine::RasterOpModes)) {
        painter.setCompositionMode(compositionFor(bitmap.rasterOperation));
        painter.drawImage(target.normalized(), image);
    } else {
        painter.drawImage(target.normalized(), keyedForDevicesWithoutRasterOps(image, bitmap.rasterOperation));
    }
    painter.restore();
}

QFont qtFont(const Metafile::Font &spec, qreal scaleY)
{
    // A face the application stands in for is named by its stand-in alone:
    // the font database finds it without a search through fontconfig, which
    // a face it lacks, or a second face to fall back on, would cost.
    QFont font(QFont::substitute(spec.face));
    // The high nibble of pitchAndFamily picks a style hint; other values keep the default hint.
    switch (spec.pitchAndFamily & 0xF0) {
    case 0x10: font.setStyleHint(QFont::Serif); break;
    case 0x20: font.setStyleHint(QFont::SansSerif); break;
    case 0x30: font.setStyleHint(QFont::TypeWriter); break;
    default: break;
    }
    // A weight of 0 or less means normal (400); other weights are clamped to QFont's range of 1 to
    // 1000.
    font.setWeight(QFont::Weight(spec.weight > 0 ? qBound(1, spec.weight, 1000) : 400));
    font.setItalic(spec.italic);
    font.setUnderline(spec.underline);
    font.setStrikeOut(spec.strikeOut);
    // A negative height is the character (em) height; a positive one the cell
    // height, ascent plus descent, which the font's own proportions turn into
    // an em height.
    qreal em = 12; // no height: a readable default
    if (spec.height < 0) {
        em = -spec.height;
    } else if (spec.height > 0) {
        QFont probe = font;
        probe.setPixelSize(256);
        const QFontMetricsF metrics(probe);
        // The font is measured at 256 pixels: if ascent plus descent there is 320, a cell height
        // of 20 gives an em of 20 * 256 / 320 = 16.
        em = spec.height * 256 / qMax(qreal(1), metrics.ascent() + metrics.descent());
    }
    // The em is scaled to device pixels, clamped to between 1 and maxFontPixels, then rounded,
    // since pixel sizes are whole ints.
    font.setPixelSize(qRound(qBound(qreal(1), em * scaleY, maxFontPixels)));
    return font;
}

void drawText(QPainter &painter, const PlayState &state, const Metafile::Text &text)
{
    // With no font selected, the default Metafile::Font values are used.
    const QFont font = qtFont(state.font.value_or(Metafile::Font{}), state.scaleY());
    const QFontMetricsF metrics(font);
    // Advances are used only when there is one per character; otherwise Qt's own measure of the
    // string sets the width.
    const bool advanced = text.advances.size() == size_t(text.text.size());
    qreal width = 0;
    if (advanced) {
        for (int advance : text.advances)
            width += advance * state.scaleX();
    } else {
        width = metrics.horizontalAdvance(text.text);
    }

    const QPointF reference = state.map(text.reference);
    qreal left = reference.x();
    // Centre is tested first and as a whole mask, so it applies only when all its bits are set;
    // otherwise any taRight bit aligns the text's right end to the reference.
    if ((state.textAlign & taCenter) == taCenter)
        left -= width / 2;
    else if (state.textAlign & taRight)
        left -= width;
    // By default the reference is the top of the text, so the baseline lies one ascent below it.
    qreal baseline = reference.y() + metrics.ascent();
    if ((state.textAlign & taBaseline) == taBaseline)
        baseline = reference.y();
    else if (state.textAlign & taBottom)
        baseline = reference.y() - metrics.descent();

    painter.save();
    // TextOut leaves the rectangle empty and its options at 0, so neither the fill nor the clip
    // below applies to it.
    const QRectF rectangle = state.map(text.rectangle).normalized();
    if (text.options & etoOpaque)
        painter.fillRect(rectangle, state.backgroundColor);
    if (text.options & etoClipped)
        painter.setClipRect(rectangle, Qt::IntersectClip);
    // The background box spans the text's width and the font's height, starting one ascent above
    // the baseline.
    if (state.opaqueBackground)
        painter.fillRect(QRectF(left, baseline - metrics.ascent(), width, metrics.height()), state.backgroundColor);
    painter.setFont(font);
    painter.setPen(state.textColor);
    // Each character is drawn at its own advance, so the spacing stored in the file is kept
    // whatever font stands in.
    if (advanced) {
        qreal x = left;
        for (qsizetype i = 0; i < text.text.size(); ++i) {
            painter.drawText(QPointF(x, baseline), text.text.mid(i, 1));
            x += text.advances[size_t(i)] * state.scaleX();
        }
    } else {
        painter.drawText(QPointF(left, baseline), text.text);
    }
    painter.restore();
}

} // namespace

void Metafile::render(QPainter &painter, const QRectF &target) const
{
    PlayState state(target, m_logicalSize, m_objectSlots);
    // Commands run in file order: apply takes up the state commands, and the drawing commands are
    // drawn with the state at that point.
    for (const Command &command : m_commands) {
        if (state.apply(command))
            continue;
        if (const auto *bitmap = std::get_if<Bitmap>(&command))
            drawBitmap(painter, state, *bitmap);
        else if (const auto *text = std::get_if<Text>(&command))
            drawText(painter, state, *text);
    }
}

QRectF Metafile::bitmapBounds(const QRectF &target) const
{
    PlayState state(target, m_logicalSize, m_objectSlots);
    QRectF bounds;
    for (const Command &command : m_commands) {
        // Every command is applied, so window changes made before a bitmap move its bounds; text
        // is not counted, and with no bitmaps the result is an empty rectangle.
        state.apply(command);
        if (const auto *bitmap = std::get_if<Bitmap>(&command))
            bounds |= state.map(bitmap->target).normalized();
    }
    return bounds;
}
