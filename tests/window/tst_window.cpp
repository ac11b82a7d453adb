#include "identity.h"
#include "layout.h"
#include "lerv.h"

#include <QLineEdit>
#include <QtTest>

class WindowTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { setUpRunTime(Varnok); }
    void answerLinesEmptyAfterStart();
};

void WindowTest::answerLinesEmptyAfterStart()
{
    Lerv window;
    window.start();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    for (int n = 1; n <= 9; ++n)
        QCOMPARE(window.textBox(QStringLiteral("Text%1").arg(n))->text(), QString());
}

QTEST_MAIN(WindowTest)
#include "tst_window.moc"
