#include "core/PromptSearch.h"
#include "serial/ReceivedBytes.h"

#include <QtTest>

// Where the prompts stand among the received bytes, from look to look: the
// same answers a search of every byte held would give.
class TestPromptSearch : public QObject {
    Q_OBJECT

private slots:
    // Steps: "+text" appends, "empty" empties, "drop N" drops the bytes
    // before position N, "?prompt" looks and expects the prompt held,
    // "!prompt" looks and expects it not held.
    void answersAsAWholeSearchWould_data()
    {
        QTest::addColumn<QStringList>("steps");
        QTest::newRow("came before the first look") << QStringList{"+xxOk\r\n", "?Ok"};
        QTest::newRow("split across two looks") << QStringList{"+Do", "!Download Finished", "+wnload Fin", "!Download Finished",
                                                               "+ished\r\n", "?Download Finished"};
        QTest::newRow("a second wait for a prompt found") << QStringList{"+Ok\r\n", "?Ok", "+more", "?Ok"};
        QTest::newRow("case matters") << QStringList{"+Download finished", "!Download Finished", "?Download finished"};
        QTest::newRow("an emptying forgets what came before")
            << QStringList{"+Ok\r\n", "?Ok", "empty", "!Ok", "+O", "!Ok", "+k", "?Ok"};
        QTest::newRow("an emptying between two halves") << QStringList{"+O", "!Ok", "empty", "+k", "!Ok"};
        QTest::newRow("dropped from the front") << QStringList{"+Ok 1234", "?Ok", "drop 3", "!Ok", "+Ok", "?Ok"};
        QTest::newRow("a prompt outside the catalogue") << QStringList{"+ready> ", "?ready>", "!never"};
        QTest::newRow("after a NUL byte") << QStringList{QStringLiteral("+\\0\\0Enter Y/N please"), "?Enter Y/N please"};
    }
    void answersAsAWholeSearchWould()
    {
        QFETCH(QStringList, steps);
        ReceivedBytes received(4);  // blocks of a few bytes: prompts across their seams
        PromptSearch search(received);
        for (const QString& step : steps) {
            if (step == QLatin1String("empty")) {
                received.Clear();
            } else if (step.startsWith(QLatin1String("drop "))) {
                received.DropBefore(step.mid(5).toLongLong());
            } else if (step.startsWith(u'+')) {
                received.Append(step.mid(1).toLatin1().replace("\\0", QByteArray(1, '\0')));
            } else {
                const QByteArray prompt = step.mid(1).toLatin1();
                QVERIFY2(search.Holds(prompt) == step.startsWith(u'?'), qPrintable(step));
                QCOMPARE(search.Holds(prompt), received.Contains(prompt));
            }
        }
    }
};

QTEST_GUILESS_MAIN(TestPromptSearch)
#include "tst_prompt_search.moc"
