// Modbus writes per second: the rate the Modbus test page shows against the
// virtual drive in Modbus mode, next to the wire time of a write (an 8-byte
// request and an 8-byte reply at 10 bits a byte) and to a bare libmodbus loop
// (modbus_write_register back to back) on the same link, at 9600, 38400 and
// 115200 baud of emulated cable and without pacing.

#include "BenchEnvironment.h"
#include "app/CPELRIXDlg.h"
#include "pages/CDlgTab4.h"
#include "platform/Application.h"
#include "platform/ComboList.h"
#include "platform/TabControl.h"
#include "serial/PortMap.h"

#include "VirtualDrive.h"

#include <QElapsedTimer>
#include <QLabel>
#include <QPushButton>
#include <QTest>

#include <cstdio>
#include <cstring>

#include <modbus.h>

namespace {

// Writes per second of a bare libmodbus master, back to back, for `seconds`.
double BareLoop(const QString& device, int baud, int seconds)
{
    modbus_t* context = modbus_new_rtu(device.toLocal8Bit().constData(), baud, 'N', 8, 1);
    modbus_set_slave(context, 1);
    modbus_set_response_timeout(context, 1, 0);
    if (modbus_connect(context) != 0)
        return 0;
    QElapsedTimer clock;
    clock.start();
    int confirmed = 0;
    while (clock.elapsed() < seconds * 1000)
        confirmed += modbus_write_register(context, 399, 1) == 1;
    const double rate = confirmed * 1000.0 / clock.elapsed();
    modbus_close(context);
    modbus_free(context);
    return rate;
}

// The mean of the full seconds the page shows in `seconds`.
double PageRate(const QString& device, int baud, int seconds)
{
    PortMap::Current() = PortMap::FromSettings(QStringLiteral("COM3=") + device, {}, nullptr);
    CPELRIXDlg dialog;
    Control<TabControl>(&dialog, 1029)->setCurrentIndex(4);
    auto* page = dialog.findChild<CDlgTab4*>(QStringLiteral("107"));
    Control<ComboList>(page, 1002)->setCurrentText(QString::number(baud));
    Control<QPushButton>(page, 1068)->click();
    auto* label = Control<QLabel>(page, 1075);
    const QString prefix = QStringLiteral("每秒次數 : ");
    QList<int> shown;
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < seconds * 1000) {
        QTest::qWait(10);
        if (label->text().startsWith(prefix)) {
            shown << label->text().mid(prefix.size()).toInt();
            label->clear();
        }
    }
    Control<QPushButton>(page, 1068)->click();
    if (shown.size() < 2)
        return 0;
    shown.removeFirst();  // the first count covers part of a second only
    double sum = 0;
    for (int rate : shown)
        sum += rate;
    return sum / shown.size();
}

}  // namespace

int main(int argc, char** argv)
{
    PrepareBenchmarkEnvironment();
    Application app(argc, argv);
    const int seconds = int(NumberOption(argc, argv, "--seconds", 10));
    std::printf("modbus-rate: function-06 writes per second against the virtual drive, %d s each\n", seconds);
    for (int baud : {9600, 38400, 115200, 0}) {
        QStringList arguments{QStringLiteral("--modbus")};
        if (baud > 0)
            arguments << QStringLiteral("--baud") << QString::number(baud);
        const int lineBaud = baud > 0 ? baud : 115200;
        double bare = 0;
        double shown = 0;
        {
            VirtualDrive drive(arguments);
            bare = BareLoop(drive.SlavePath(), lineBaud, seconds);
        }
        {
            VirtualDrive drive(arguments);
            shown = PageRate(drive.SlavePath(), lineBaud, seconds);
        }
        if (baud > 0)
            std::printf("%6d baud | wire %5.0f/s | bare libmodbus %7.1f/s | page %7.1f/s = %5.1f %% of bare\n", baud,
                        baud / 160.0, bare, shown, bare > 0 ? shown / bare * 100 : 0);
        else
            std::printf("unpaced     |              | bare libmodbus %7.1f/s | page %7.1f/s = %5.1f %% of bare\n", bare,
                        shown, bare > 0 ? shown / bare * 100 : 0);
        std::fflush(stdout);
    }
    return 0;
}
