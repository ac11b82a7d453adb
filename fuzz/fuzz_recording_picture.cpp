// libFuzzer target: the recording container's picture path as the program
// runs it. The container takes the object, reads its presentation, parses
// the picture and paints it at the stored size into a box of the size the
// window gives it (81 x 41 pixels at 96 dpi).

#include "recording_container.h"

#include <QApplication>
#include <QImage>

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // Damaged pictures are expected here; their warnings would flood the log.
    qputenv("QT_LOGGING_RULES", "default.warning=false");
    static int argc = 1;
    static char name[] = "fuzz_recording_picture";
    static char *argv[] = {name, nullptr};
    static QApplication application(argc, argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    RecordingContainer container(QByteArrayView(data, qsizetype(size)));
    container.resize(81, 41);
    QImage image(container.size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    container.render(&image);
    return 0;
}
