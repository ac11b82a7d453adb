#include "recording_picture.h"

#include "byte_writer.h"
#include "metafile_records.h"

#include <QtEndian>
#include <array>

using namespace MetafileRecord;

namespace {

// The icon, 32 x 32, top row first. '.' lets what lies below show through
// (white in the AND mask, black in the colour image); every other character
// is an opaque pixel of the colour in the legend.
constexpr std::array<const char *, 32> iconRows = {
    "...KKKKKKKKKKKKKKKKKKKKKK.......",
    "...KWWWWWWWWWWWWWWWWWWlKFK......",
    "...KWWWWWWWWWWWWWWWWWWlKFFK.....",
    "...KWWWWWWWWWWWWWWWWWWlKFfFK....",
    "...KWWWWWWWWWWWWWWWWWWlKFffFK...",
    "...KWWWWWWWWWWWWWWWWWWlKDfffFK..",
    "...KWWWWWWWWWWWWWWWWWWlKDDFFFFK.",
    "...KWWWWWWWWWWWWWWWWWWWKKKKKKKKK",
    "...KWWWWWWWWWWWWWWWWWWWlllllllsK",
    "...KWWWWWWWWWWWWWWWWWWWWWWWWWlsK",
    "...KWWWWWWWWWWWWWWWWWWWWWWWWWlsK",
    "...KWWWWWWWWWWWWWWWWWWWWWWWWWlsK",
    "...KWWWWWWWWWWWWWWWWWWWWWWWWWlsK",
    "...KWWWWWWWWWWWWWWWWWbWWWWWWWlsK",
    "...KWWWWWWWWWWWWWWWWWWWWWWWWWlsK",
    "...KWWWWWWWWWWWWWWWcWWWcWWWWWlsK",
    "...KWWWWWWWWWWWWWWWonWWWrWWWWlsK",
    "...KWWWWWWWWWWWWWboyoWWWWOWWWlsK",
    "...KWWWWWWWWWWWWWoyYoWdWWWOWWlsK",
    "...KWWWWWWWWWWoooyYYoWWYWWOcWlsK",
    "...KWWWWWWWWWWoppYYYoWWYWWpWWlsK",
    "...KWWWWWWWWWborrOOOoWWYWWpWWbsK",
    "...KWWWWWWWWWWonnOOOoWWYWWpWWlsK",
    "...KWWWWWWWWWWooorOOoWWYWWOcWlsK",
    "...KWWWWWWWWWWWWWorOoWdWWWOWWlsK",
    "...KWWWWWWWWWWWWWboroWWWWOWWWlsK",
    "...KWWWWWWWWWWWWWWWonWWWrWWWWlsK",
    "...KWWWWWWWWWWWWWWWcWWWcWWWWWlsK",
    "...KWWWWWWWWWWWWWWWWWWWWWWWWWlsK",
    "...KlllllllllllllllllblllllllsgK",
    "...KsssssssssssssssssssssssssggK",
    "...KKKKKKKKKKKKKKKKKKKKKKKKKKKKK",
};

struct LegendColour
{
    char key;
    quint8 red, green, blue;
};

// The page (outline, white, shading, folded corner), the dotted diamond and
// the loudspeaker with its sound waves.
constexpr std::array<LegendColour, 18> legend = {{
    {'K', 0, 0, 0},       // outline
    {'W', 255, 255, 255}, // page
    {'l', 232, 232, 232}, // page shade, light
    {'s', 200, 200, 200}, // page shade
    {'g', 160, 160, 160}, // page shadow corner
    {'f', 224, 224, 224}, // folded corner, light
    {'F', 184, 184, 184}, // folded corner
    {'D', 128, 128, 128}, // folded corner, crease
    {'b', 48, 80, 168},   // diamond dot
    {'c', 128, 160, 216}, // diamond dot, light
    {'n', 96, 40, 0},     // loudspeaker, deepest shade
    {'o', 160, 72, 0},    // loudspeaker outline
    {'r', 224, 96, 0},    // deep orange
    {'O', 255, 144, 0},   // orange
    {'p', 255, 184, 88},  // light orange
    {'d', 216, 168, 0},   // dark yellow
    {'Y', 255, 224, 0},   // yellow
    {'y', 255, 248, 160}, // pale yellow
}};

constexpr char transparentKey = '.';
constexpr int iconSize = 32;
constexpr int iconX = 13;
constexpr int iconY = 0;
constexpr int pictureWidth = 57;
constexpr int pictureHeight = 50;

constexpr char labelText[] = "Lerv6.wav";
constexpr int labelCentreX = 29;
constexpr int labelTop = 33;
// Advances of the label's characters at the label's height, so that every
// player spaces the label alike.
constexpr std::array<qint16, 9> labelAdvances = {4, 4, 3, 4, 4, 2, 6, 4, 4};
constexpr char fontFace[] = "MS Sans Serif";
constexpr qint16 fontHeight = -8; // negative: the character height, without internal leading
constexpr quint16 fontWeight = 400;
constexpr quint8 variablePitchSwiss = 0x22;
constexpr int faceNameBytes = 32;

void appendU8(QByteArray &out, quint8 value)
{
    out.append(char(value));
}

void appendI16(QByteArray &out, qint16 value)
{
    appendU16(out, quint16(value));
}

// One record: size in words, function, then the parameters.
QByteArray record(Function function, const QByteArray &parameters)
{
    Q_ASSERT(parameters.size() % 2 == 0);
    QByteArray out;
    appendU32(out, quint32((recordHeaderBytes + parameters.size()) / 2));
    appendU16(out, function);
    out.append(parameters);
    return out;
}

QByteArray words(std::initializer_list<qint16> values)
{
    QByteArray out;
    for (qint16 value : values)
        appendI16(out, value);
    return out;
}

const LegendColour &colourOf(char key)
{
    for (const LegendColour &colour : legend) {
        if (colour.key == key)
            return colour;
    }
    qFatal("icon pixel '%c' has no colour in the legend", key);
}

QByteArray bitmapInfoHeader(int bitCount, quint32 imageBytes, quint32 coloursUsed)
{
    QByteArray out;
    appendU32(out, bitmapInfoHeaderBytes);
    appendU32(out, iconSize);   // width
    appendU32(out, iconSize);   // height, positive: bottom row first
    appendU16(out, 1);          // planes
    appendU16(out, bitCount);
    appendU32(out, 0);          // BI_RGB
    appendU32(out, imageBytes);
    appendU32(out, 0);          // horizontal resolution, unknown
    appendU32(out, 0);          // vertical resolution, unknown
    appendU32(out, coloursUsed);
    appendU32(out, 0);          // all colours important
    return out;
}

void appendRgbQuad(QByteArray &out, quint8 red, quint8 green, quint8 blue)
{
    appendU8(out, blue);
    appendU8(out, green);
    appendU8(out, red);
    appendU8(out, 0);
}

// The AND mask: 1 bit per pixel, set where the icon is transparent.
QByteArray maskBitmap()
{
    constexpr int rowBytes = iconSize / 8; // 32 bits: already a multiple of 4 bytes
    QByteArray out = bitmapInfoHeader(1, rowBytes * iconSize, 2);
    appendRgbQuad(out, 0, 0, 0);
    appendRgbQuad(out, 255, 255, 255);
    for (int y = iconSize - 1; y >= 0; --y) {
        for (int byte = 0; byte < rowBytes; ++byte) {
            quint8 bits = 0;
            for (int bit = 0; bit < 8; ++bit) {
                if (iconRows[y][byte * 8 + bit] == transparentKey)
                    bits |= quint8(0x80 >> bit);
            }
            appendU8(out, bits);
        }
    }
    return out;
}

// The XOR colour image: 24 bits per pixel, black where the icon is
// transparent. Its colour table lists the legend, which a display with a
// palette can realize; the pixels do not refer to it.
QByteArray colourBitmap()
{
    constexpr int rowBytes = iconSize * 3; // 96: already a multiple of 4 bytes
    QByteArray out = bitmapInfoHeader(24, rowBytes * iconSize, legend.size());
    for (const LegendColour &colour : legend)
        appendRgbQuad(out, colour.red, colour.green, colour.blue);
    for (int y = iconSize - 1; y >= 0; --y) {
        for (int x = 0; x < iconSize; ++x) {
            const char key = iconRows[y][x];
            if (key == transparentKey) {
                out.append(3, '\0');
                continue;
            }
            const LegendColour &colour = colourOf(key);
            appendU8(out, colour.blue);
            appendU8(out, colour.green);
            appendU8(out, colour.red);
        }
    }
    return out;
}

QByteArray stretchDib(RasterOperation operation, const QByteArray &bitmap)
{
    QByteArray parameters;
    appendU32(parameters, operation);
    appendU16(parameters, dibRgbColors);
    parameters += words({iconSize, iconSize, 0, 0});          // source height, width, y, x
    parameters += words({iconSize, iconSize, iconY, iconX});  // destination height, width, y, x
    parameters += bitmap;
    return record(StretchDib, parameters);
}

QByteArray createFont()
{
    QByteArray parameters = words({fontHeight, 0, 0, 0, qint16(fontWeight)}); // height, width, escapement, orientation, weight
    appendU8(parameters, 0); // italic
    appendU8(parameters, 0); // underline
    appendU8(parameters, 0); // strike-out
    appendU8(parameters, 0); // ANSI character set (Windows-1252)
    appendU8(parameters, 0); // output precision: default
    appendU8(parameters, 0); // clip precision: default
    appendU8(parameters, 0); // quality: default
    appendU8(parameters, variablePitchSwiss);
    QByteArray face(fontFace);
    face.resize(faceNameBytes, '\0');
    parameters += face;
    return record(CreateFontIndirect, parameters);
}

QByteArray labelOutput()
{
    constexpr int length = sizeof(labelText) - 1;
    static_assert(length == int(labelAdvances.size()));
    QByteArray parameters = words({labelTop, labelCentreX, length, qint16(etoClipped)});
    // The clipping rectangle: the band below the icon, so the label stays in the picture.
    parameters += words({0, labelTop, pictureWidth, pictureHeight}); // left, top, right, bottom
    QByteArray text(labelText, length);
    if (text.size() % 2 != 0)
        text.append('\0');
    parameters += text;
    for (qint16 advance : labelAdvances)
        appendI16(parameters, advance);
    return record(ExtTextOut, parameters);
}

} // namespace

QByteArray recordingPictureMetafile()
{
    QByteArray records;
    records += record(SetMapMode, words({anisotropicMapMode}));
    records += record(SetWindowOrg, words({0, 0}));                         // y, x
    records += record(SetWindowExt, words({pictureHeight, pictureWidth}));  // height, width
    // Whole rows and columns when the icon is scaled, so mask and colour stay aligned.
    records += record(SetStretchBltMode, words({colorOnColorStretch}));
    records += stretchDib(SrcAnd, maskBitmap());
    records += stretchDib(SrcInvert, colourBitmap());
    records += createFont();
    records += record(SelectObject, words({0}));
    records += record(SetTextColor, QByteArray(4, '\0'));                   // black, 0x00BBGGRR
    records += record(SetBkMode, words({transparentBackground, 0}));
    records += record(SetTextAlign, words({qint16(taCenter | taTop), 0}));
    records += labelOutput();
    records += record(DeleteObject, words({0}));
    records += record(Eof, QByteArray());

    quint32 largestRecordWords = 0;
    for (qsizetype at = 0; at < records.size();) {
        const quint32 recordWords = qFromLittleEndian<quint32>(records.constData() + at);
        largestRecordWords = qMax(largestRecordWords, recordWords);
        at += qsizetype(recordWords) * 2;
    }

    QByteArray metafile;
    const quint32 totalWords = quint32((headerBytes + records.size()) / 2);
    appendU16(metafile, memoryMetafile);
    appendU16(metafile, headerWords);
    appendU16(metafile, versionWithDibs);
    appendU32(metafile, totalWords); // low word, then high word
    appendU16(metafile, 1);          // objects: the label's font
    appendU32(metafile, largestRecordWords);
    appendU16(metafile, 0);          // members, unused
    metafile += records;
    return metafile;
}
