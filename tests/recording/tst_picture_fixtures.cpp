// Objects that once made the container's picture path misbehave, painted
// as the program paints them. A finding of the fuzz target for this path
// joins fixtures/ and this table.

#include "recording_container.h"
#include "stored_object.h"

#include <QFile>
#include <QImage>
#include <QtTest>

class PictureFixturesTest : public QObject
{
    Q_OBJECT

private slots:
    void paints_data();
    void paints();
    void storedSizeInPixels_data();
    void storedSizeInPixels();
};

void PictureFixturesTest::paints_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QSize>("storedSize");

    // The largest stored size with a 32768-unit font: the font's pixel size,
    // an int, was the picture's scale times the font's height.
    QTest::addRow("huge stored size, huge font")
        << QStringLiteral("huge_picture_object.bin") << QSize(-1, -1);
}

void PictureFixturesTest::paints()
{
    QFETCH(QString, file);
    QFETCH(QSize, storedSize);

    QFile fixture(QStringLiteral(PICTURE_FIXTURES "/") + file);
    QVERIFY2(fixture.open(QIODevice::ReadOnly), qPrintable(fixture.fileName()));
    const QByteArray object = fixture.readAll();
    // The fixture still reaches the player: the picture is read and parsed.
    const auto presentation = StoredObject(object).presentation();
    QVERIFY(presentation);
    QCOMPARE(QSize(int(presentation->width), int(presentation->height)), storedSize);

    QTest::failOnWarning(QRegularExpression(QStringLiteral(".")));
    RecordingContainer container(object);
    container.resize(81, 41);
    QImage image(container.size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    container.render(&image);
}

void PictureFixturesTest::storedSizeInPixels_data()
{
    QTest::addColumn<QSizeF>("stored");
    QTest::addColumn<qreal>("dpi");
    QTest::addColumn<QSizeF>("pixels");

    QTest::addRow("the recording's picture") << QSizeF(1535, 1349) << qreal(96) << QSizeF(58.01, 50.99);
    QTest::addRow("at 192 dpi") << QSizeF(1535, 1349) << qreal(192) << QSizeF(116.03, 101.97);
    QTest::addRow("largest stored size") << QSizeF(4294967295.0, 4294967295.0) << qreal(96)
                                         << QSizeF(maxPictureSidePixels, maxPictureSidePixels);
    QTest::addRow("one side too large") << QSizeF(1535, 100000000) << qreal(96)
                                        << QSizeF(58.01, maxPictureSidePixels);
}

// Pixels of the picture at its stored size, each side within what a
// painter's integer coordinates hold.
void PictureFixturesTest::storedSizeInPixels()
{
    QFETCH(QSizeF, stored);
    QFETCH(qreal, dpi);
    QFETCH(QSizeF, pixels);

    const QSizeF size = ::storedSizeInPixels(stored, dpi, dpi);
    QVERIFY2(qAbs(size.width() - pixels.width()) < 0.01 && qAbs(size.height() - pixels.height()) < 0.01,
             qPrintable(QStringLiteral("%1 x %2").arg(size.width()).arg(size.height())));
}

QTEST_MAIN(PictureFixturesTest)
#include "tst_picture_fixtures.moc"
