#include "identity.h"
#include "program_icon.h"

#include <QApplication>
#include <QIcon>
#include <QImage>
#include <QImageReader>
#include <QSet>
#include <QtTest>

namespace {

// The classic sixteen-colour VGA palette.
const QSet<QRgb> vgaPalette = {
    qRgb(0x00, 0x00, 0x00), qRgb(0x80, 0x00, 0x00), qRgb(0x00, 0x80, 0x00), qRgb(0x80, 0x80, 0x00),
    qRgb(0x00, 0x00, 0x80), qRgb(0x80, 0x00, 0x80), qRgb(0x00, 0x80, 0x80), qRgb(0xC0, 0xC0, 0xC0),
    qRgb(0x80, 0x80, 0x80), qRgb(0xFF, 0x00, 0x00), qRgb(0x00, 0xFF, 0x00), qRgb(0xFF, 0xFF, 0x00),
    qRgb(0x00, 0x00, 0xFF), qRgb(0xFF, 0x00, 0xFF), qRgb(0x00, 0xFF, 0xFF), qRgb(0xFF, 0xFF, 0xFF),
};
const QRgb black = qRgb(0x00, 0x00, 0x00);
const QRgb white = qRgb(0xFF, 0xFF, 0xFF);
const QRgb cyan = qRgb(0x00, 0xFF, 0xFF);
const QRgb grey = qRgb(0xC0, 0xC0, 0xC0);

const QString mono32 = QStringLiteral(":/icons/lerv4a-32-mono.xpm");
const QString colour32 = QStringLiteral(":/icons/lerv4a-32.xpm");
const QString colour16 = QStringLiteral(":/icons/lerv4a-16.xpm");

QImage argb(const QImage &image)
{
    return image.convertToFormat(QImage::Format_ARGB32);
}

QString desktopIcon(const QString &name)
{
    return QStringLiteral(LERV_ICON_DIR "/") + name;
}

// Pixels where one image is opaque and the other transparent, or where both
// are opaque in clearly different colours.
int unlikePixels(const QImage &a, const QImage &b)
{
    int unlike = 0;
    for (int y = 0; y < a.height(); ++y) {
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y);
            const QRgb q = b.pixel(x, y);
            const bool opaque = qAlpha(p) >= 128;
            if (opaque != (qAlpha(q) >= 128))
                ++unlike;
            else if (opaque && (qAbs(qRed(p) - qRed(q)) > 64 || qAbs(qGreen(p) - qGreen(q)) > 64
                                || qAbs(qBlue(p) - qBlue(q)) > 64))
                ++unlike;
        }
    }
    return unlike;
}

} // namespace

class IdentityTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { setUpRunTime(Varnok); }
    void nameAndVersion();
    void windowIconSizes();
    void iconImages_data();
    void iconImages();
    void imageForColourDepth_data();
    void imageForColourDepth();
    void desktopIcons_data();
    void desktopIcons();
};

void IdentityTest::nameAndVersion()
{
    QCOMPARE(QCoreApplication::applicationName(), QStringLiteral("Varnok"));
    QCOMPARE(QCoreApplication::applicationVersion(), QStringLiteral("1.00"));
    QCOMPARE(QGuiApplication::desktopFileName(), QStringLiteral("de.lerv4a.Varnok"));
}

void IdentityTest::windowIconSizes()
{
    const QIcon icon = QApplication::windowIcon();
    const QList<QSize> sizes = icon.availableSizes();
    QVERIFY2(sizes.contains(QSize(32, 32)), "no 32 x 32 image");
    QVERIFY2(sizes.contains(QSize(16, 16)), "no 16 x 16 image");
    // An ordinary screen shows the sixteen-colour images.
    QCOMPARE(argb(icon.pixmap(QSize(32, 32)).toImage()), argb(QImage(colour32)));
    QCOMPARE(argb(icon.pixmap(QSize(16, 16)).toImage()), argb(QImage(colour16)));
}

void IdentityTest::iconImages_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<int>("side");
    QTest::addColumn<bool>("twoColours");
    QTest::addRow("32 x 32, two colours") << mono32 << 32 << true;
    QTest::addRow("32 x 32, sixteen colours") << colour32 << 32 << false;
    QTest::addRow("16 x 16, sixteen colours") << colour16 << 16 << false;
}

void IdentityTest::iconImages()
{
    QFETCH(QString, path);
    QFETCH(int, side);
    QFETCH(bool, twoColours);

    const QImage image = argb(QImage(path));
    QVERIFY2(!image.isNull(), qPrintable(path));
    QCOMPARE(image.size(), QSize(side, side));

    // The mask: every pixel fully transparent or fully opaque, and both kinds present.
    int transparent = 0;
    QSet<QRgb> colours;
    for (int y = 0; y < side; ++y) {
        for (int x = 0; x < side; ++x) {
            const QRgb pixel = image.pixel(x, y);
            const int alpha = qAlpha(pixel);
            QVERIFY2(alpha == 0 || alpha == 255,
                     qPrintable(QStringLiteral("partly transparent at %1,%2").arg(x).arg(y)));
            if (alpha == 0)
                ++transparent;
            else
                colours.insert(pixel);
        }
    }
    QVERIFY(transparent > 0);

    if (twoColours) {
        QCOMPARE(colours, (QSet<QRgb>{black, white}));
        return;
    }
    QVERIFY(colours.size() <= 16);
    for (QRgb colour : colours)
        QVERIFY2(vgaPalette.contains(colour), qPrintable(QColor(colour).name()));
    // A white window, a cyan title bar, a black outline and a grey wedge.
    for (QRgb colour : {black, white, cyan, grey})
        QVERIFY2(colours.contains(colour), qPrintable(QColor(colour).name()));
}

void IdentityTest::imageForColourDepth_data()
{
    QTest::addColumn<int>("depth");
    QTest::addColumn<QString>("image32");
    QTest::addRow("1 bit") << 1 << mono32;
    QTest::addRow("4 bits") << 4 << colour32;
    QTest::addRow("8 bits") << 8 << colour32;
    QTest::addRow("24 bits") << 24 << colour32;
}

void IdentityTest::imageForColourDepth()
{
    QFETCH(int, depth);
    QFETCH(QString, image32);
    const QIcon icon = programIcon(depth);
    QCOMPARE(argb(icon.pixmap(QSize(32, 32)).toImage()), argb(QImage(image32)));
    QCOMPARE(argb(icon.pixmap(QSize(16, 16)).toImage()), argb(QImage(colour16)));
}

void IdentityTest::desktopIcons_data()
{
    QTest::addColumn<int>("side");
    for (int side : {48, 64, 128})
        QTest::addRow("%d x %d", side, side) << side;
}

// The larger icons for menus and software centres are drawn in the design of
// the window's icon, the PNG images and the scalable one alike.
void IdentityTest::desktopIcons()
{
    QFETCH(int, side);
    const QImage image = argb(QImage(desktopIcon(QStringLiteral("lerv4a-%1.png").arg(side))));
    QCOMPARE(image.size(), QSize(side, side));

    // Brought down to 32 pixels it is the sixteen-colour image, but for the
    // pixels that the smooth edges of slanting lines fall on.
    const QImage small = image.scaled(32, 32, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    const int unlikeDesign = unlikePixels(small, argb(QImage(colour32)));
    QVERIFY2(unlikeDesign <= 32 * 32 / 20, qPrintable(QStringLiteral("%1 pixels unlike").arg(unlikeDesign)));

    QImageReader reader(desktopIcon(QStringLiteral("lerv4a.svg")));
    reader.setScaledSize(QSize(side, side));
    const QImage scalable = argb(reader.read());
    QVERIFY2(!scalable.isNull(), qPrintable(reader.errorString()));
    const int unlikeScalable = unlikePixels(image, scalable);
    QVERIFY2(unlikeScalable <= side * side / 100, qPrintable(QStringLiteral("%1 pixels unlike").arg(unlikeScalable)));
}

QTEST_MAIN(IdentityTest)
#include "tst_identity.moc"
