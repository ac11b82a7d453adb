#include "recording_picture.h"

#include <QtEndian>

// Stand-in until the drawn picture arrives: a valid metafile of the picture's
// size (3,628 bytes) that draws nothing. A comment escape fills the space
// between the header and the end record.
namespace {

constexpr int metafileBytes = 3628;
constexpr int headerWords = 9;
constexpr int endRecordWords = 3;
constexpr quint16 escapeFunction = 0x0626;  // META_ESCAPE
constexpr quint16 commentEscape = 0x000F;   // MFCOMMENT
constexpr quint16 endFunction = 0x0000;     // META_EOF

void appendWord(QByteArray &bytes, quint16 value)
{
    char le[2];
    qToLittleEndian(value, le);
    bytes.append(le, 2);
}

void appendDoubleWord(QByteArray &bytes, quint32 value)
{
    char le[4];
    qToLittleEndian(value, le);
    bytes.append(le, 4);
}

} // namespace

QByteArray recordingPictureMetafile()
{
    const int totalWords = metafileBytes / 2;
    const int commentWords = totalWords - headerWords - endRecordWords;
    const int commentDataBytes = commentWords * 2 - 10;  // less size, function, escape, count

    QByteArray bytes;
    bytes.reserve(metafileBytes);
    appendWord(bytes, 1);            // memory metafile
    appendWord(bytes, headerWords);
    appendWord(bytes, 0x0300);       // metafile version 3
    appendDoubleWord(bytes, totalWords);
    appendWord(bytes, 0);            // no objects
    appendDoubleWord(bytes, commentWords);  // largest record
    appendWord(bytes, 0);

    appendDoubleWord(bytes, commentWords);
    appendWord(bytes, escapeFunction);
    appendWord(bytes, commentEscape);
    appendWord(bytes, commentDataBytes);
    bytes.append(commentDataBytes, '\0');

    appendDoubleWord(bytes, endRecordWords);
    appendWord(bytes, endFunction);
    return bytes;
}
