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

QTEST_MAIN(PictureFixturesTest)
#include "tst_picture_fixtures.moc"
