#pragma once

#include <QByteArrayView>
#include <QColor>
#include <QImage>
#include <QPoint>
#include <QRect>
#include <QSize>
#include <QString>
#include <optional>
#include <variant>
#include <vector>

class QPainter;
class QRectF;

// A Windows Metafile picture (without placeable header), checked record by
// record when parsed and drawn by our own small player: window origin and
// extent, stretched device-independent bitmaps with the raster operations
// SRCCOPY, SRCAND, SRCINVERT and SRCPAINT, fonts in an object table, text
// colour, background mode and colour, text alignment and text output.
// Records it does not draw are skipped.
class Metafile
{
public:
    // Null with a message in *error when the bytes are not a well-formed metafile.
    static std::optional<Metafile> parse(QByteArrayView wmf, QString *error = nullptr);

    // The window extent: the picture's width and height in logical units.
    QSize logicalSize() const { return m_logicalSize; }

    // Plays the picture with its window mapped onto target. Bitmaps are
    // combined with what the painter's device already holds.
    void render(QPainter &painter, const QRectF &target) const;

    // Where render() puts the picture's bitmaps: the rectangle round all of
    // them, empty when it holds none.
    QRectF bitmapBounds(const QRectF &target) const;

    struct Font
    {
        int height = 0; // positive: cell height; negative: character height
        int weight = 0;
        bool italic = false;
        bool underline = false;
        bool strikeOut = false;
        quint8 pitchAndFamily = 0;
        QString face;
    };

    struct WindowOrigin { QPoint origin; };
    struct WindowExtent { QSize extent; };
    struct Bitmap
    {
        QImage image;   // the source rectangle, top row first
        QRect target;   // logical; a negative width or height mirrors the image
        quint32 rasterOperation = 0;
    };
    // Object-creating records take the lowest free slot; only fonts are kept.
    struct CreateObject { int slot = 0; std::optional<Font> font; };
    struct SelectObject { int slot = 0; };
    struct DeleteObject { int slot = 0; };
    struct TextColor { QColor color; };
    struct BackgroundColor { QColor color; };
    struct BackgroundMode { bool opaque = false; };
    struct TextAlign { quint16 flags = 0; };
    struct Text
    {
        QPoint reference;
        QString text;
        std::vector<int> advances; // empty, or one per character
        quint16 options = 0;
        QRect rectangle;           // logical; for ETO_OPAQUE and ETO_CLIPPED
    };
    using Command = std::variant<WindowOrigin, WindowExtent, Bitmap, CreateObject, SelectObject,
                                 DeleteObject, TextColor, BackgroundColor, BackgroundMode,
                                 TextAlign, Text>;

private:
    friend class MetafileParser;
    Metafile() = default;

    QSize m_logicalSize;
    int m_objectSlots = 0;
    std::vector<Command> m_commands;
};
