#include "identity.h"
#include "program_icon.h"

#include <QApplication>
#include <QIcon>
#include <QImage>
#include <QImageReader>
#include <QMap>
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

// The window icon's images as files; the program has them compiled in.
const QString mono32 = QStringLiteral(LERV_ICON_DIR "/lerv4a-32-mono.xpm");
const QString colour32 = QStringLiteral(LERV_ICON_DIR "/lerv4a-32.xpm");
const QString colour16 = QStringLiteral(LERV_ICON_DIR "/lerv4a-16.xpm");

QImage argb(const QImage &image)
{
    return image.convertToFormat(QImage::Format_ARGB32);
}

// The share of the picture that each colour of the design covers; pixels on
// smoothed edges, in between colours, count for none.
QMap<QRgb, double> colourShares(const QImage &image)
{
    QMap<QRgb, double> shares;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QRgb p = image.pixel(x, y);
            if (qAlpha(p) < 192)
                continue;
            for (QRgb colour : {black, white, cyan, grey}) {
                if (qAbs(qRed(p) - qRed(colour)) <= 24 && qAbs(qGreen(p) - qGreen(colour)) <= 24
                    && qAbs(qBlue(p) - qBlue(colour)) <= 24)
                    shares[colour] += 1.0 / (image.width() * image.height());
            }
        }
    }
    return shares;
}

QString desktopIcon(const QString &name)
{
    return QStringLiteral(LERV_ICON_DIR "/") + name;
}

// Both transparent, or both opaque in colours at most the tolerance apart in
// each channel.
bool alike(QRgb p, QRgb q, int tolerance)
{
    const bool opaque = qAlpha(p) >= 128;
    if (opaque != (qAlpha(q) >= 128))
        return false;
    return !opaque
        || (qAbs(qRed(p) - qRed(q)) <= tolerance && qAbs(qGreen(p) - qGreen(q)) <= tolerance
            && qAbs(qBlue(p) - qBlue(q)) <= tolerance);
}

// Pixels of a unlike the pixel at the same place in b, or, with a reach of 1,
// unlike all of b's pixels around that place: edges smoothed a little
// differently then do not count.
int unlikePixels(const QImage &a, const QImage &b, int tolerance, int reach = 0)
{
    int unlike = 0;
    for (int y = 0; y < a.height(); ++y) {
        for (int x = 0; x < a.width(); ++x) {
            bool found = false;
            for (int dy = -reach; dy <= reach && !found; ++dy) {
                for (int dx = -reach; dx <= reach && !found; ++dx) {
                    if (b.valid(x + dx, y + dy))
                        found = alike(a.pixel(x, y), b.pixel(x + dx, y + dy), tolerance);
                }
            }
            if (!found)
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
    void scalableIcon();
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
// the window's icon.
void IdentityTest::desktopIcons()
{
    QFETCH(int, side);
    const QImage image = argb(QImage(desktopIcon(QStringLiteral("lerv4a-%1.png").arg(side))));
    QCOMPARE(image.size(), QSize(side, side));

    // Brought down to 32 pixels it is the sixteen-colour image, but for the
    // pixels that the smooth edges of slanting lines fall on.
    const QImage small = image.scaled(32, 32, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    const int unlikeDesign = unlikePixels(small, argb(QImage(colour32)), 64);
    QVERIFY2(unlikeDesign <= 32 * 32 / 20, qPrintable(QStringLiteral("%1 pixels unlike").arg(unlikeDesign)));
    // Each colour covers about as much of it (the thin lines less, being
    // smoothed): the title bar, the small wedge.
    const QMap<QRgb, double> shares = colourShares(image);
    const QMap<QRgb, double> designShares = colourShares(argb(QImage(colour32)));
    for (QRgb colour : {black, white, cyan, grey}) {
        QVERIFY2(qAbs(shares[colour] - designShares[colour]) <= 0.5 * designShares[colour],
                 qPrintable(QStringLiteral("%1 covers %2 of the image, %3 of the design")
                                .arg(QColor(colour).name()).arg(shares[colour]).arg(designShares[colour])));
    }
}

// The scalable icon draws the same shapes as the largest PNG image, but for
// how the edges are smoothed.
void IdentityTest::scalableIcon()
{
    const QImage image = argb(QImage(desktopIcon(QStringLiteral("lerv4a-128.png"))));
    QImageReader reader(desktopIcon(QStringLiteral("lerv4a.svg")));
    reader.setScaledSize(image.size());
    const QImage scalable = argb(reader.read());
    QVERIFY2(!scalable.isNull(), qPrintable(reader.errorString()));
    const int unlike = unlikePixels(image, scalable, 48, 1);
    QVERIFY2(unlike <= 128 * 128 / 100, qPrintable(QStringLiteral("%1 pixels unlike").arg(unlike)));
}

QTEST_MAIN(IdentityTest)
#include "tst_identity.moc"
