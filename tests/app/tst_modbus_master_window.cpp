#include "app/CModbusMasterDlg.h"
#include "app/CPELRIXDlg.h"
#include "serial/PortMap.h"

#include "TestMain.h"
#include "VirtualDrive.h"

#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSettings>
#include <QTableWidget>
#include <QTemporaryDir>

class TestModbusMasterWindow : public QObject {
    Q_OBJECT

    QTemporaryDir m_settings;

private slots:
    void initTestCase() { QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, m_settings.path()); }

    // From the menu to the values: a poll of the drive's registers, a write
    // confirmed with Enter, and a row that cannot be polled refused with its reason.
    void pollsWritesAndRefuses()
    {
        VirtualDrive drive({QStringLiteral("--modbus")});
        PortMap::Current() = PortMap::FromSettings(QStringLiteral("COM3=") + drive.LinkPath(), {}, nullptr);
        CPELRIXDlg window;
        window.findChild<QAction*>(QStringLiteral("32930"))->trigger();
        auto* master = window.findChild<CModbusMasterDlg*>();
        QVERIFY(master);
        master->findChild<QComboBox*>(QStringLiteral("baud"))->setCurrentText(QStringLiteral("38400"));
        auto* rows = master->findChild<QTableWidget*>(QStringLiteral("rows"));
        rows->item(0, CModbusMasterDlg::kAddress)->setText(QStringLiteral("100"));
        rows->item(0, CModbusMasterDlg::kCount)->setText(QStringLiteral("2"));
        master->findChild<QPushButton*>(QStringLiteral("addRow"))->click();
        rows->item(1, CModbusMasterDlg::kCount)->setText(QStringLiteral("126"));  // past the limit
        master->findChild<QLineEdit*>(QStringLiteral("period"))->setText(QStringLiteral("100"));

        master->findChild<QPushButton*>(QStringLiteral("connect"))->click();
        QTRY_VERIFY(master->Connected());
        master->findChild<QPushButton*>(QStringLiteral("poll"))->click();
        QVERIFY(master->Polling());
        QVERIFY(rows->item(1, CModbusMasterDlg::kRowStatus)->text().contains(QStringLiteral("125")));
        auto* values = master->findChild<QTableWidget*>(QStringLiteral("values"));
        QCOMPARE(values->rowCount(), 2);
        QTRY_COMPARE(values->item(0, CModbusMasterDlg::kValue)->text(), QStringLiteral("1000"));
        QCOMPARE(values->item(1, CModbusMasterDlg::kValue)->text(), QStringLiteral("200"));

        values->setCurrentCell(0, CModbusMasterDlg::kValue);
        values->editItem(values->item(0, CModbusMasterDlg::kValue));
        auto* editor = values->findChild<QLineEdit*>();
        QVERIFY(editor);
        editor->setText(QStringLiteral("1500"));
        QTest::keyClick(editor, Qt::Key_Return);
        QTRY_COMPARE(values->item(0, CModbusMasterDlg::kValue)->text(), QStringLiteral("1500"));
        QString shown;
        QVERIFY(drive.Command(QStringLiteral("show 1 holding 100 1"), &shown));
        QCOMPARE(shown, QStringLiteral("ok 1500"));
        QVERIFY(drive.ReadRecord(QStringLiteral("modbus-writes.txt")) == QByteArray("100 1500\n"));

        QTRY_VERIFY(rows->item(0, CModbusMasterDlg::kRequests)->text().toInt() >= 5);
        master->findChild<QPushButton*>(QStringLiteral("poll"))->click();
        QVERIFY(!master->Polling());
    }

    // What the window held comes back in the next one.
    void keepsItsSetupBetweenRuns()
    {
        PollSetup setup;
        setup.periodMs = 750;
        setup.rows = {{5, 4, 10, 4, ValueFormat::FloatCdab, true}};
        {
            CModbusMasterDlg master;
            master.ShowSetup(setup);
        }
        CModbusMasterDlg again;
        QCOMPARE(again.Setup().periodMs, 750);
        QCOMPARE(again.Setup().rows, setup.rows);
    }
};

KORVANT_TEST_MAIN(TestModbusMasterWindow)
#include "tst_modbus_master_window.moc"
