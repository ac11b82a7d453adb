#pragma once

#include <QtGlobal>

// Numbers of the Windows Metafile format that both the picture's writer and
// the renderer use: record functions, raster operations and text options.
namespace MetafileRecord {

inline constexpr qsizetype headerBytes = 18;     // META_HEADER, 9 words
inline constexpr quint16 headerWords = 9;
inline constexpr quint16 memoryMetafile = 1;
inline constexpr quint16 diskMetafile = 2;
inline constexpr quint16 versionWithDibs = 0x0300;
inline constexpr quint16 versionWithoutDibs = 0x0100;
inline constexpr qsizetype recordHeaderBytes = 6; // size in words (32 bits), function (16 bits)
inline constexpr qsizetype bitmapInfoHeaderBytes = 40;

enum Function : quint16 {
    Eof = 0x0000,
    SetBkMode = 0x0102,
    SetMapMode = 0x0103,
    SetStretchBltMode = 0x0107,
    SelectObject = 0x012D,
    SetTextAlign = 0x012E,
    DibCreatePatternBrush = 0x0142,
    CreatePalette = 0x00F7,
    DeleteObject = 0x01F0,
    CreatePatternBrush = 0x01F9,
    SetBkColor = 0x0201,
    SetTextColor = 0x0209,
    SetWindowOrg = 0x020B,
    SetWindowExt = 0x020C,
    CreatePenIndirect = 0x02FA,
    CreateFontIndirect = 0x02FB,
    CreateBrushIndirect = 0x02FC,
    TextOut = 0x0521,
    CreateRegion = 0x06FF,
    ExtTextOut = 0x0A32,
    DibStretchBlt = 0x0B41,
    StretchDib = 0x0F43,
};

// Ternary raster operations of the bitmap records.
enum RasterOperation : quint32 {
    SrcCopy = 0x00CC0020,
    SrcPaint = 0x00EE0086,
    SrcAnd = 0x008800C6,
    SrcInvert = 0x00660046,
};

inline constexpr quint16 transparentBackground = 1;
inline constexpr quint16 opaqueBackground = 2;
inline constexpr quint16 anisotropicMapMode = 8;
inline constexpr quint16 colorOnColorStretch = 3;
inline constexpr quint16 dibRgbColors = 0;

// Text alignment flags.
inline constexpr quint16 taUpdateCp = 0x0001;
inline constexpr quint16 taRight = 0x0002;
inline constexpr quint16 taCenter = 0x0006;
inline constexpr quint16 taTop = 0x0000;
inline constexpr quint16 taBottom = 0x0008;
inline constexpr quint16 taBaseline = 0x0018;

// Options of META_EXTTEXTOUT; either one brings a rectangle.
inline constexpr quint16 etoOpaque = 0x0002;
inline constexpr quint16 etoClipped = 0x0004;

} // namespace MetafileRecord
