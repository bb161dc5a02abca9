#include "pages/CDlgTab4.h"

#include "app/CPELRIXDlg.h"
#include "modbus/CModBus.h"
#include "platform/ComboList.h"
#include "platform/NumberReading.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <ctime>
#include <mutex>

// What the worker uses while a test runs: the master, the settings and the
// count. It belongs to the page, but a worker that had to be given up on
// keeps it (see ~CDlgTab4), so nothing it still uses is freed under it.
struct ModbusTest {
    CModBus master;
    int function = 6;
    int address = 0;
    int value = 0;
    int successes = 0;
    std::time_t lastShown = 0;

    // Where the rate goes; cleared under the lock before the page goes.
    std::mutex lock;
    QLabel* rateLabel = nullptr;
};

namespace {

const QString kStart = QStringLiteral("開始測試");
const QString kStop = QStringLiteral("停止測試");
constexpr int kInputs[] = {1000, 1002, 1083, 1079, 1080, 1082};

}  // namespace

CDlgTab4::CDlgTab4()
    : CTabPage(107),
      m_portList(Control<ComboList>(this, 1000)),
      m_baudList(Control<ComboList>(this, 1002)),
      m_functionList(Control<ComboList>(this, 1083)),
      m_rate(Control<QLabel>(this, 1075)),
      m_test(std::make_unique<ModbusTest>())
{
    m_test->rateLabel = m_rate;
    Control<QPushButton>(this, 1068)->setText(kStart);
    m_functionList->setCurrentIndex(0);
    Control<QLineEdit>(this, 1082)->setText(QStringLiteral("1"));
    Control<QLineEdit>(this, 1079)->setText(QStringLiteral("40400"));
    Control<QLineEdit>(this, 1080)->setText(QStringLiteral("1"));
    Control(this, 1079)->setToolTip(
        QStringLiteral("40001-49999: 保持暫存器 0-9998\n400001-465536: 保持暫存器 0-65535\n0-40000: 暫存器位址本身"));
    connect(Control<QPushButton>(this, 1068), &QPushButton::clicked, this, &CDlgTab4::OnTestButton);
}

// The worker is stopped before the page's window goes, then the master is
// disconnected. A worker stuck past its time is left the test it uses.
CDlgTab4::~CDlgTab4()
{
    {
        const std::lock_guard guard(m_test->lock);
        m_test->rateLabel = nullptr;
    }
    if (m_worker.m_F_n_CloseThread(TestRunning() ? 10000 : 100))
        m_test.release();  // still in use by the worker that was given up on
}

void CDlgTab4::OnShowWindow(bool show)
{
    if (!show || TestRunning())
        return;
    if (m_worker.vm_hThread())
        m_worker.m_F_n_CloseThread(100);
    Owner()->ListPorts(m_portList);
    m_portList->setCurrentIndex(m_portList->count() > 0 ? 0 : -1);
    m_baudList->setCurrentIndex(3);
}

void CDlgTab4::OnTestButton()
{
    if (TestRunning())
        StopTest();
    else
        StartTest();
}

void CDlgTab4::EnableInputs(bool enable)
{
    for (int id : kInputs)
        Control(this, id)->setEnabled(enable);
}

void CDlgTab4::StartTest()
{
    if (m_worker.vm_hThread())
        m_worker.m_F_n_CloseThread(100);
    EnableInputs(false);
    const int port = ReadNumber(QStringView(m_portList->currentText()).mid(3));
    const int baud = ReadNumber(m_baudList->currentText());
    const int deviceId = EditNumber(1082);
    m_test->function = ReadNumber(m_functionList->currentText());
    m_test->address = EditNumber(1079);
    m_test->value = EditNumber(1080);
    m_test->lastShown = std::time(nullptr);
    m_test->successes = 0;
    m_test->master.m_S_InitModBusRS485(port, baud, 'N', 8, 1);
    m_test->master.m_F_b_ModBusConnect(deviceId);
    m_worker.m_F_n_CreaetThread(&CDlgTab4::TestTick, m_test.get());
    Control<QPushButton>(this, 1068)->setText(kStop);
}

void CDlgTab4::StopTest()
{
    EnableInputs(true);
    m_worker.m_F_n_CloseThread(10000);
    Control<QPushButton>(this, 1068)->setText(kStart);
}

// On the worker thread: one write, and once the clock's second has changed
// the count of the writes confirmed since the last one. The count is posted
// to the window, so the worker never waits for the user-interface thread,
// which may itself be waiting for the worker to stop.
int CDlgTab4::TestTick(void* data)
{
    auto* test = static_cast<ModbusTest*>(data);
    if (test->function == 6 && test->master.m_F_n_WriteRegister(test->address, test->value) == 1)
        ++test->successes;
    const std::time_t now = std::time(nullptr);
    if (now != test->lastShown) {
        const QString text = QStringLiteral("每秒次數 : %1").arg(test->successes);
        {
            const std::lock_guard guard(test->lock);
            if (QLabel* label = test->rateLabel)
                QMetaObject::invokeMethod(label, [label, text] { label->setText(text); }, Qt::QueuedConnection);
        }
        test->lastShown = std::time(nullptr);
        test->successes = 0;
    }
    return CStdThread::kAtOnce;
}
