// libFuzzer target: our metafile player, parsing a picture, playing it onto a
// small image, text included, and placing its bitmaps (fonts need a
// QGuiApplication, made once on the offscreen platform).

#include "metafile.h"

#include <QGuiApplication>
#include <QImage>
#include <QPainter>

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static int argc = 1;
    static char name[] = "fuzz_metafile";
    static char *argv[] = {name, nullptr};
    static QGuiApplication application(argc, argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    QString error;
    const auto metafile = Metafile::parse(QByteArrayView(data, qsizetype(size)), &error);
    if (!metafile)
        return 0;
    // About the size at which the program shows the recording's picture.
    QImage image(76, 66, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    QPainter painter(&image);
    metafile->render(painter, QRectF(image.rect()));
    // Where the bitmaps land, as the recording box asks for its focus frame.
    (void)metafile->bitmapBounds(QRectF(image.rect()));
    return 0;
}
