/*
 * Checks under a de_DE locale that the standard context menu of a Lerv text field lists Qt's
 * German entries. initTestCase requires the locale, calls setUpRunTime(Varnok) and arms EndGuard;
 * cleanupTestCase disarms it, so a process that ends between the two fails.
 */
#include "../support/end_guard.h"
#include "../support/message_watcher.h"
#include "identity.h"
#include "lerv.h"

#include <QLineEdit>
#include <QMenu>
#include <QtTest>

// The window under a German locale: Qt's own texts are German too.
class GermanLocaleTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase() { EndGuard::disarm(); }

    void fieldContextMenuIsGerman();
};

void GermanLocaleTest::initTestCase()
{
    QCOMPARE(QLocale().name(), u"de_DE"_qs); // set by the test's environment
    setUpRunTime(Varnok);
    EndGuard::arm();
}

void GermanLocaleTest::fieldContextMenuIsGerman()
{
    MessageWatcher messages; // none is expected; one would otherwise block start()
    Lerv window;
    window.start();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QCOMPARE(messages.texts(), QStringList());
    QLineEdit *field = window.textBox(u"Text1");
    field->setText(u"Il ne"_qs);
    field->setSelection(0, 2);

    // createStandardContextMenu hands the menu to the caller, so unique_ptr deletes it.
    const std::unique_ptr<QMenu> menu(field->createStandardContextMenu());
    QStringList entries;
    for (const QAction *action : menu->actions())
        if (!action->isSeparator())
            entries << action->text().section(u'\t', 0, 0);
    QCOMPARE(entries, (QStringList{u"&Rückgängig"_qs, u"Wieder&herstellen"_qs, u"&Ausschneiden"_qs, u"&Kopieren"_qs,
                                   u"Einf&ügen"_qs, u"Löschen"_qs, u"Alles auswählen"_qs}));
}

QTEST_MAIN(GermanLocaleTest)
#include "tst_german_locale.moc"
