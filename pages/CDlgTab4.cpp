#include "pages/CDlgTab4.h"

#include "core/OpenFailure.h"
#include "modbus/CModBus.h"
#include "modbus/RegisterAddress.h"
#include "modbus/WriteRate.h"
#include "pages/PageHost.h"
#include "platform/ComboList.h"
#include "platform/NumberReading.h"
#include "platform/QueuedCall.h"
#include "serial/PortMap.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <atomic>
#include <ctime>
#include <mutex>
#include <optional>
#include <utility>

// What the worker uses while a test runs: the master and the loop that
// writes with it and counts. The page and its worker share it: a worker that had to be given up
// on keeps it until it ends (see StopTest), so nothing it still uses is freed
// under it.
struct ModbusTest {
    CModBus master;
    std::optional<WriteRate> rate;
    // A network port's server is waited for on the worker, before its first
    // write: the device it stands for and the id it connects to, until then.
    std::optional<int> connectTo;
    QString device;
    std::atomic<bool> stopping{false};

    // Where the rate goes; cleared under the lock before the page goes.
    std::mutex lock;
    QLabel* rateLabel = nullptr;
    CDlgTab4* page = nullptr;
};

using namespace ids::modbus;

namespace {

// The test button's captions, translated where they are shown.
const char* const kStart = QT_TRANSLATE_NOOP("CDlgTab4", "開始測試");
const char* const kStop = QT_TRANSLATE_NOOP("CDlgTab4", "停止測試");
constexpr int kInputs[] = {kPortList, kBaudList, kFunctionList, kAddress, kValue, kDeviceId};
// Slave ids above 247 are reserved, and 0 is every slave on the bus at once.
constexpr int kHighestDeviceId = 247;

}  // namespace

CDlgTab4::CDlgTab4()
    : CTabPage(107),
      m_portList(Control<ComboList>(this, kPortList)),
      m_baudList(Control<ComboList>(this, kBaudList)),
      m_functionList(Control<ComboList>(this, kFunctionList)),
      m_rate(Control<QLabel>(this, kRate)),
      m_problem(Control<QLabel>(this, kProblem)),
      m_test(NewTest())
{
    Control<QPushButton>(this, kTestButton)->setText(tr(kStart));
    m_functionList->setCurrentIndex(0);
    Control<QLineEdit>(this, kDeviceId)->setText(QStringLiteral("1"));
    Control<QLineEdit>(this, kAddress)->setText(QStringLiteral("40400"));
    Control<QLineEdit>(this, kValue)->setText(QStringLiteral("1"));
    Control(this, kAddress)
        ->setToolTip(tr("40001-49999: 保持暫存器 0-9998\n400001-465536: 保持暫存器 0-65535\n0-40000: 暫存器位址本身"));
    m_problem->setWordWrap(true);
    connect(Control<QPushButton>(this, kTestButton), &QPushButton::clicked, this, &CDlgTab4::OnTestButton);
}

// The worker is stopped before the page's window goes, then the master is
// disconnected. A worker stuck past its time keeps its share of the test.
CDlgTab4::~CDlgTab4()
{
    StopShowingRates();
    m_test->stopping = true;
    m_worker.m_F_n_CloseThread(TestRunning() ? 10000 : 100);
}

std::shared_ptr<ModbusTest> CDlgTab4::NewTest()
{
    auto test = std::make_shared<ModbusTest>();
    test->rateLabel = m_rate;
    test->page = this;
    return test;
}

void CDlgTab4::StopShowingRates()
{
    const std::lock_guard guard(m_test->lock);
    m_test->rateLabel = nullptr;
    m_test->page = nullptr;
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

void CDlgTab4::RefreshPorts()
{
    const QString chosen = m_portList->currentText();
    Owner()->ListPorts(m_portList);
    if (const int kept = m_portList->findText(chosen); kept >= 0)
        m_portList->setCurrentIndex(kept);
    else if (TestRunning() && !chosen.isEmpty())
        m_portList->setCurrentIndex(m_portList->AddString(chosen));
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

void CDlgTab4::NotConnected(const QString& problem)
{
    ShowProblem(problem);
    m_heldPort = 0;
}

void CDlgTab4::ShowProblem(const QString& text)
{
    m_problem->setText(text);
    m_problem->setToolTip(text);
}

int CDlgTab4::HeldPort() const
{
    return TestRunning() ? m_heldPort : 0;
}

// What would make the test write nowhere, or everywhere: a device id out of
// range (0 would reach every drive on the bus), an address that stands for no
// register, the terminal's own port. Empty when the test may start.
QString CDlgTab4::StartProblem(int port) const
{
    const std::optional<int> deviceId = ReadNumberIfAny(Control<QLineEdit>(this, kDeviceId)->text());
    if (!deviceId || *deviceId < 1 || *deviceId > kHighestDeviceId)
        return tr("Device ID 必須是 1 到 247：0 會寫到匯流排上的每一台驅動器。");
    const std::optional<int> address = ReadNumberIfAny(Control<QLineEdit>(this, kAddress)->text());
    if (!address || !RegisterAddress(*address))
        return tr("Address 不是暫存器位址：請輸入 40001-49999、400001-465536 或 0-40000。");
    if (port > 0 && port == Owner()->TerminalPort())
        return tr("COM%1 正由終端機使用：請先按「關閉」，或選另一個通訊埠。").arg(port);
    return {};
}

void CDlgTab4::StartTest()
{
    if (m_worker.vm_hThread())
        m_worker.m_F_n_CloseThread(100);
    const int port = ReadNumber(QStringView(m_portList->currentText()).mid(3));
    const QString problem = StartProblem(port);
    ShowProblem(problem);
    if (!problem.isEmpty())
        return;
    EnableInputs(false);
    const int baud = ReadNumber(m_baudList->currentText());
    const int deviceId = EditNumber(kDeviceId);
    m_test->rate.emplace(m_test->master, ReadNumber(m_functionList->currentText()), EditNumber(kAddress),
                         EditNumber(kValue), [] { return static_cast<long long>(std::time(nullptr)); });
    m_test->master.m_S_InitModBusRS485(port, baud, 'N', 8, 1);
    // A port that does not open still runs the test, every write failing;
    // the page says why. A network port's server is waited for on the
    // worker, so that the window goes on meanwhile; stopping the test gives
    // the wait up.
    bool connected = true;
    m_test->stopping = false;
    m_test->connectTo.reset();
    m_test->device = PortMap::Current().DevicePath(port);
    if (PortMap::Current().IsNetworkPort(port)) {
        m_test->connectTo = deviceId;
        m_test->master.SetOpenPump([test = m_test.get()] { return !test->stopping; });
    } else {
        connected = m_test->master.m_F_b_ModBusConnect(deviceId);
        if (!connected)
            ShowProblem(DescribeOpenFailure(m_test->master.LastError(), m_test->device).reason);
    }
    if (const std::error_code error = m_worker.m_F_n_CreaetThread([test = m_test] { return TestTick(*test); })) {
        m_test->master.m_S_ModBusDisconnect();
        EnableInputs(true);
        ShowProblem(tr("測試沒有開始：系統無法啟動它的執行緒（%1）").arg(QString::fromLocal8Bit(error.message())));
        return;
    }
    m_heldPort = connected ? port : 0;
    Control<QPushButton>(this, kTestButton)->setText(tr(kStop));
}

// The port is let go as soon as the test stops, so the terminal or another
// program can open it.
void CDlgTab4::StopTest()
{
    EnableInputs(true);
    m_test->stopping = true;
    if (m_worker.m_F_n_CloseThread(10000)) {
        // The worker that did not stop in time keeps its share of the test,
        // with the master and the port it holds; the next test gets a new one.
        StopShowingRates();
        m_test = NewTest();
    } else {
        m_test->master.m_S_ModBusDisconnect();
    }
    m_heldPort = 0;
    Control<QPushButton>(this, kTestButton)->setText(tr(kStart));
}

// On the worker thread: one write, and once the clock's second has changed
// the count of the writes confirmed in the one that ended. The count is
// posted to the window, so the worker never waits for the user-interface
// thread, which may itself be waiting for the worker to stop.
CStdThread::Next CDlgTab4::TestTick(ModbusTest& test)
{
    if (const std::optional<int> deviceId = std::exchange(test.connectTo, std::nullopt)) {
        if (!test.master.m_F_b_ModBusConnect(*deviceId)) {
            const QString problem = DescribeOpenFailure(test.master.LastError(), test.device, test.master.LastProblem()).reason;
            const std::lock_guard guard(test.lock);
            if (CDlgTab4* page = test.page)
                PostCall(*page, [page, problem] { page->NotConnected(problem); });
        }
        return CStdThread::kAtOnce;
    }
    if (const std::optional<WriteRate::Second> second = test.rate->Step()) {
        const QString text = WriteRate::RateText(second->confirmed);
        const std::lock_guard guard(test.lock);
        if (QLabel* label = test.rateLabel)
            PostCall(*label, [label, text] { label->setText(text); });
    }
    return CStdThread::kAtOnce;
}
