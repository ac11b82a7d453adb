/*
 * Appends unsigned 16-, 32- and 64-bit values to a QByteArray in little-endian byte order; the put
 * variants overwrite a value in place at a given offset instead of growing the array.
 */
#pragma once

#include <QByteArray>
#include <QtEndian>

// Little-endian fields appended to the bytes being written.
inline void appendU16(QByteArray &bytes, quint16 value)
{
    char le[2];
    qToLittleEndian(value, le);
    bytes.append(le, 2);
}

inline void appendU32(QByteArray &bytes, quint32 value)
{
    char le[4];
    qToLittleEndian(value, le);
    bytes.append(le, 4);
}

inline void appendU64(QByteArray &bytes, quint64 value)
{
    char le[8];
    qToLittleEndian(value, le);
    bytes.append(le, 8);
}

// The put variants do not grow the array: at plus the field's width must already lie inside it.
inline void putU16(QByteArray &bytes, qsizetype at, quint16 value) { qToLittleEndian(value, bytes.data() + at); }
inline void putU32(QByteArray &bytes, qsizetype at, quint32 value) { qToLittleEndian(value, bytes.data() + at); }
inline void putU64(QByteArray &bytes, qsizetype at, quint64 value) { qToLittleEndian(value, bytes.data() + at); }
