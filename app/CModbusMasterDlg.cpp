#include "app/CModbusMasterDlg.h"

#include "app/ProgramSettings.h"
#include "core/FileReplacing.h"
#include "core/OpenFailure.h"
#include "core/WholeFile.h"
#include "platform/Shell.h"
#include "serial/PortMap.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QDateTime>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QTableWidget>

#include <algorithm>
#include <cstring>

namespace {

const QString kSetupKey = QStringLiteral("modbusMaster/setup");

const char* const kSetupFilter = QT_TRANSLATE_NOOP("CModbusMasterDlg", "Modbus 設定 (*.json)|*.json|所有檔案 (*)|*||");
const char* const kLogFilter = QT_TRANSLATE_NOOP("CModbusMasterDlg", "CSV 檔 (*.csv)|*.csv||");

std::optional<int> WholeIn(const QString& text)
{
    bool ok = false;
    const int value = text.trimmed().toInt(&ok, 10);
    return ok ? std::optional<int>(value) : std::nullopt;
}

}  // namespace

CModbusMasterDlg::CModbusMasterDlg(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("modbusMaster"));
    setWindowTitle(tr("Modbus 主站"));
    Build();
    QString warning;
    ShowSetup(KeptSetup(&warning));
    if (!warning.isEmpty())
        m_status->setText(warning);
    if (const std::error_code error = m_worker.Start()) {
        m_status->setText(
            tr("Modbus 主站無法開始：系統無法啟動它的執行緒（%1）").arg(QString::fromLocal8Bit(error.message())));
        m_connect->setEnabled(false);
    }
    connect(&m_refresh, &QTimer::timeout, this, &CModbusMasterDlg::Refresh);
    m_refresh.start(100);
    EnableControls();
}

// The worker goes with the window, after the request on the line.
CModbusMasterDlg::~CModbusMasterDlg()
{
    KeepSetup();
}

// A window out of sight polls nothing and holds no port: closing it ends the
// poll, the scan and the connection, and keeps the setup.
void CModbusMasterDlg::closeEvent(QCloseEvent* event)
{
    if (m_polling)
        StopPoll();
    if (m_scanning)
        m_worker.CancelScan();
    if (m_connected || m_connecting) {
        m_worker.Disconnect();
        m_connected = false;
        m_connecting = false;
        m_status->setText(tr("未連線"));
    }
    KeepSetup();
    EnableControls();
    QDialog::closeEvent(event);
}

// The port chosen stays chosen; the one the window holds stays listed also
// when the port map no longer has it.
void CModbusMasterDlg::ListPorts()
{
    const QString chosen = m_port->currentText();
    const QVariant chosenNumber = m_port->currentData();
    m_port->clear();
    PortMap& ports = PortMap::Current();
    ports.Refresh();
    for (int number = 1; number <= PortMap::kHighestPort; ++number) {
        if (ports.Exists(number))
            m_port->addItem(QStringLiteral("COM%1").arg(number), number);
    }
    if (const int index = m_port->findText(chosen); index >= 0) {
        m_port->setCurrentIndex(index);
    } else if ((m_connected || m_connecting) && !chosen.isEmpty()) {
        m_port->addItem(chosen, chosenNumber);
        m_port->setCurrentIndex(m_port->count() - 1);
    }
}

void CModbusMasterDlg::ShowKind()
{
    const bool tcp = m_kind->currentIndex() == 1;
    for (QWidget* widget : std::initializer_list<QWidget*>{m_port, m_baud, m_parity, m_dataBits, m_stopBits})
        widget->setVisible(!tcp);
    m_host->setVisible(tcp);
    m_tcpPort->setVisible(tcp);
}

ModbusLink CModbusMasterDlg::Link() const
{
    ModbusLink link;
    link.kind = m_kind->currentIndex() == 1 ? ModbusLink::Kind::Tcp : ModbusLink::Kind::Rtu;
    link.port = m_port->currentIndex() >= 0 ? m_port->currentData().toInt() : 0;
    link.baud = m_baud->currentText().toInt();
    link.parity = m_parity->currentText().at(0).toLatin1();
    link.dataBits = m_dataBits->currentText().toInt();
    link.stopBits = m_stopBits->currentText().toInt();
    link.host = m_host->text().trimmed();
    link.tcpPort = WholeIn(m_tcpPort->text()).value_or(0);
    link.responseMs = WholeIn(m_responseMs->text()).value_or(0);
    return link;
}

PollSetup CModbusMasterDlg::Setup() const
{
    PollSetup setup;
    setup.link = Link();
    if (m_port->currentIndex() < 0)
        setup.link.port = 1;
    setup.periodMs = std::clamp(WholeIn(m_period->text()).value_or(1000), 0, kLongestPeriodMs);
    for (int i = 0; i < m_rows->Count(); ++i)
        setup.rows << *m_rows->Row(i, nullptr);
    return setup;
}

PollSetup CModbusMasterDlg::KeptSetup(QString* warning)
{
    ProgramSettings settings;
    const QByteArray kept = settings.Value(kSetupKey).toByteArray();
    std::optional<PollSetup> setup;
    QString why;
    if (!kept.isEmpty()) {
        setup = ReadSetup(kept, &why);
        if (!setup)
            settings.DropUnreadable(kSetupKey, why);
    }
    *warning = settings.Warning();
    if (setup)
        return *setup;
    PollSetup defaults;
    defaults.rows << PollRow{};
    return defaults;
}

void CModbusMasterDlg::KeepSetup() const
{
    ProgramSettings().SetValue(kSetupKey, SetupJson(Setup()));
}

void CModbusMasterDlg::ShowSetup(const PollSetup& setup)
{
    const ModbusLink& link = setup.link;
    m_kind->setCurrentIndex(link.kind == ModbusLink::Kind::Tcp ? 1 : 0);
    if (const int index = m_port->findData(link.port); index >= 0)
        m_port->setCurrentIndex(index);
    if (const int index = m_baud->findText(QString::number(link.baud)); index >= 0)
        m_baud->setCurrentIndex(index);
    m_parity->setCurrentText(QString(QChar::fromLatin1(link.parity)));
    m_dataBits->setCurrentText(QString::number(link.dataBits));
    m_stopBits->setCurrentText(QString::number(link.stopBits));
    m_host->setText(link.host);
    m_tcpPort->setText(QString::number(link.tcpPort));
    m_responseMs->setText(QString::number(link.responseMs));
    m_period->setText(QString::number(setup.periodMs));
    for (int& at : m_polledAt)
        at = -1;
    m_values->Clear();
    m_rows->Clear();
    for (const PollRow& row : setup.rows)
        m_rows->Add(row);
    ShowKind();
}

void CModbusMasterDlg::EnableControls()
{
    const bool started = m_worker.Started();
    const bool idle = !m_polling && !m_scanning;
    for (QWidget* widget : std::initializer_list<QWidget*>{m_kind, m_port, m_baud, m_parity, m_dataBits, m_stopBits, m_host,
                                                           m_tcpPort, m_responseMs})
        widget->setEnabled(!m_connected && !m_connecting);
    m_connect->setEnabled(started && idle);
    m_connect->setText(m_connected || m_connecting ? tr("中斷") : tr("連線"));
    m_rows->SetLocked(m_polling);
    m_addRow->setEnabled(!m_polling && m_rows->Count() < kMostRows);
    m_removeRow->setEnabled(!m_polling);
    m_period->setEnabled(!m_polling);
    m_poll->setEnabled(m_connected && !m_scanning);
    m_poll->setText(m_polling ? tr("停止輪詢") : tr("開始輪詢"));
    m_log->setEnabled(!m_polling);
    m_log->setText(m_logPath.isEmpty() ? tr("記錄到檔案…") : tr("不記錄"));
    m_scan->setEnabled(m_connected && !m_polling);
    m_scan->setText(m_scanning ? tr("取消") : tr("掃描"));
    m_save->setEnabled(true);
    m_load->setEnabled(!m_connected && idle);
}

// A connect still waiting for its server is given up at once.
void CModbusMasterDlg::OnConnect()
{
    if (m_connected || m_connecting) {
        m_worker.Disconnect();
        m_connected = false;
        m_connecting = false;
        m_status->setText(tr("未連線"));
        EnableControls();
        return;
    }
    const ModbusLink link = Link();
    if (const QString problem = LinkProblem(link); !problem.isEmpty()) {
        m_status->setText(problem);
        return;
    }
    m_connecting = true;
    ++m_connectsAsked;
    m_status->setText(tr("連線中：%1").arg(LinkText(link)));
    m_worker.Connect(link);
    KeepSetup();
    EnableControls();
}

void CModbusMasterDlg::OnPoll()
{
    if (m_polling)
        StopPoll();
    else
        StartPoll();
}

// A start that does not go (no row that can be polled, a log that does not
// open) leaves the rows, the values and the poll before as they were.
void CModbusMasterDlg::StartPoll()
{
    const std::optional<int> period = WholeIn(m_period->text());
    if (!period || *period < 0 || *period > kLongestPeriodMs) {
        m_status->setText(tr("週期必須是 0 到 3600000 毫秒"));
        return;
    }
    QList<PollRow> polled;
    QList<int> polledAt;
    for (int i = 0; i < m_rows->Count(); ++i) {
        QString problem;
        const std::optional<PollRow> row = m_rows->Row(i, &problem);
        if (row && problem.isEmpty()) {
            polled << *row;
            polledAt << i;
        }
    }
    if (polled.isEmpty()) {
        for (int i = 0; i < m_rows->Count(); ++i)
            m_rows->ShowUnpolled(i);
        m_status->setText(tr("沒有可以輪詢的列：每一列的狀態說明原因"));
        return;
    }
    std::unique_ptr<PollLog> log;
    if (!m_logPath.isEmpty()) {
        log = std::make_unique<PollLog>();
        QString why;
        if (!log->Open(m_logPath, CsvHeading(polled), &why)) {
            m_logStatus->setText(why);
            return;
        }
        m_logStatus->setText(tr("記錄到 %1").arg(m_logPath));
    }
    for (int i = 0; i < m_rows->Count(); ++i)
        m_rows->ShowUnpolled(i);
    m_polled = polled;
    m_polledAt = polledAt;
    m_states.assign(std::size_t(m_polled.size()), RowState{});
    m_sampledAt.assign(std::size_t(m_polled.size()), std::nullopt);
    m_refusals = QStringList(m_polled.size());
    m_lastRefusal.clear();
    m_values->Show(m_polled, m_polledAt);
    m_worker.StartPoll(m_polled, *period, std::move(log));
    m_polling = true;
    m_status->setText(tr("已連線：%1").arg(LinkText(Link())));
    KeepSetup();
    EnableControls();
}

// What the poll did up to its end stays shown, the ages counting on.
void CModbusMasterDlg::StopPoll()
{
    ShowStates();
    m_worker.StopPoll();
    m_polling = false;
    if (!m_logPath.isEmpty())
        m_logStatus->setText(tr("已記錄到 %1").arg(m_logPath));
    EnableControls();
}

// How a single value is written changes nothing of what was read.
void CModbusMasterDlg::OnRowChanged(int index)
{
    QString problem;
    std::optional<PollRow> row = m_rows->Row(index, &problem);
    for (int r = 0; r < m_polled.size(); ++r) {
        if (row && m_polledAt[r] == index) {
            row->singleAsMultiple = m_polled[r].singleAsMultiple;
            if (*row == m_polled[r])
                return;
        }
    }
    m_rows->ShowUnpolled(index);
    for (int r = 0; r < m_polled.size(); ++r) {
        if (m_polledAt[r] == index)
            ForgetPolled(r);
    }
}

void CModbusMasterDlg::OnRemoveRow()
{
    if (m_rows->Count() == 0)
        return;
    const int current = m_rows->Widget()->currentRow();
    const int index = current >= 0 ? current : m_rows->Count() - 1;
    m_rows->Remove(index);
    for (int r = 0; r < m_polled.size(); ++r) {
        if (m_polledAt[r] == index) {
            ForgetPolled(r);
        } else if (m_polledAt[r] > index) {
            m_values->Renumber(r, --m_polledAt[r]);
        }
    }
    EnableControls();
}

void CModbusMasterDlg::ForgetPolled(int polled)
{
    m_polledAt[polled] = -1;
    m_values->Forget(polled);
}

void CModbusMasterDlg::OnScan()
{
    if (m_scanning) {
        m_worker.CancelScan();
        return;
    }
    BusScan scan;
    scan.first = WholeIn(m_scanFrom->text()).value_or(0);
    scan.last = WholeIn(m_scanTo->text()).value_or(0);
    scan.limit = std::chrono::milliseconds(WholeIn(m_scanLimit->text()).value_or(0));
    if (const QString problem = ScanProblem(scan); !problem.isEmpty()) {
        m_status->setText(problem);
        return;
    }
    m_found->clear();
    m_scanProgress->setRange(scan.first - 1, scan.last);
    m_scanProgress->setValue(scan.first - 1);
    m_worker.Scan(scan);
    m_scanning = true;
    EnableControls();
}

void CModbusMasterDlg::OnLog()
{
    if (!m_logPath.isEmpty()) {
        m_logPath.clear();
        m_logStatus->clear();
        EnableControls();
        return;
    }
    Shell::FileRequest request;
    request.save = true;
    request.filter = tr(kLogFilter);
    request.proposedName = QStringLiteral("modbus.csv");
    request.kind = QStringLiteral("modbusLog");
    const QString path = Shell::Choose(this, request);
    if (path.isEmpty())
        return;
    m_logPath = path;
    m_logStatus->setText(tr("輪詢時記錄到 %1").arg(path));
    EnableControls();
}

void CModbusMasterDlg::OnSave()
{
    Shell::FileRequest request;
    request.save = true;
    request.filter = tr(kSetupFilter);
    request.proposedName = QStringLiteral("modbus.json");
    request.kind = QStringLiteral("modbusSetup");
    const QString path = Shell::Choose(this, request);
    if (path.isEmpty())
        return;
    QString error;
    if (!ReplaceFile(path, SetupJson(Setup()), &error))
        m_status->setText(tr("無法寫入 %1：%2").arg(path, error));
    else
        m_status->setText(tr("設定已儲存到 %1").arg(path));
}

void CModbusMasterDlg::OnLoad()
{
    Shell::FileRequest request;
    request.filter = tr(kSetupFilter);
    request.kind = QStringLiteral("modbusSetup");
    const QString path = Shell::Choose(this, request);
    if (path.isEmpty())
        return;
    QByteArray content;
    QString why;
    if (!ReadChosenFile(path, &content, &why)) {
        m_status->setText(tr("%1：%2").arg(path, why));
        return;
    }
    const std::optional<PollSetup> setup = ReadSetup(content, &why);
    if (!setup) {
        m_status->setText(tr("%1 不是 Modbus 設定：%2（沒有改變任何設定）").arg(path, why));
        return;
    }
    ShowSetup(*setup);
    m_status->setText(tr("已載入 %1").arg(path));
    EnableControls();
}

// A value is written only while the poll runs, which then reads it back.
void CModbusMasterDlg::OnValueEdited(QTableWidgetItem* item)
{
    if (m_values->Showing() || item->column() != kValue)
        return;
    const auto [r, index] = ModbusValuesTable::Place(item);
    if (r < 0 || r >= m_polled.size())
        return;
    const QString text = item->text();
    // What shows is what the device holds, until the next answer says otherwise.
    const std::vector<RowState> states = m_polling ? m_worker.States() : m_states;
    m_values->ShowHeld(item, m_polled[r],
                       states.size() == m_states.size() ? states[std::size_t(r)] : m_states[std::size_t(r)]);
    QString why;
    const std::optional<ModbusWrite> write = EditWrite(m_polled[r], index, text, &why);
    if (!write) {
        Refuse(r, tr("沒有寫入：%1").arg(why));
        return;
    }
    if (!m_polling) {
        Refuse(r, tr("沒有寫入：只在輪詢時寫入，請先開始輪詢"));
        return;
    }
    m_refusals[r].clear();
    m_lastRefusal.clear();
    m_writeStatus->setText(tr("寫入中：裝置 %1 位址 %2（功能 %3）")
                               .arg(write->id)
                               .arg(write->address)
                               .arg(write->Function(), 2, 10, QLatin1Char('0')));
    m_worker.Write(*write);
}

void CModbusMasterDlg::Refuse(int polled, const QString& why)
{
    m_refusals[polled] = why;
    m_lastRefusal = why;
    m_writeStatus->setText(why);
    if (m_polledAt[polled] >= 0)
        m_rows->ShowState(m_polledAt[polled], m_states[std::size_t(polled)], why);
}

void CModbusMasterDlg::Refresh()
{
    for (const PollWorker::Event& event : m_worker.TakeEvents())
        TakeEvent(event);
    if (m_polling)
        ShowStates();
    else
        m_values->ShowAges(m_states);
}

void CModbusMasterDlg::TakeEvent(const PollWorker::Event& event)
{
    switch (event.kind) {
    case PollWorker::Event::Kind::Connected:
        ShowConnected(event);
        break;
    case PollWorker::Event::Kind::Written:
        ShowWritten(event);
        break;
    case PollWorker::Event::Kind::Scanned:
        m_scanProgress->setValue(event.id);
        if (event.present)
            m_found->addItem(QStringLiteral("ID %1").arg(event.id));
        break;
    case PollWorker::Event::Kind::ScanEnded:
        m_scanning = false;
        ShowScanEnded(event.found);
        break;
    case PollWorker::Event::Kind::LogFailed:
        ShowLogFailed(event.text);
        break;
    }
    EnableControls();
}

void CModbusMasterDlg::ShowConnected(const PollWorker::Event& event)
{
    // Only the last connect asked for counts, and only while it is awaited:
    // one the window let go of meanwhile (closed) has been undone.
    if (--m_connectsAsked > 0 || !m_connecting)
        return;
    m_connecting = false;
    m_connected = event.error == 0;
    const ModbusLink link = Link();
    if (m_connected)
        m_status->setText(tr("已連線：%1").arg(LinkText(link)));
    else if (link.kind == ModbusLink::Kind::Rtu)
        m_status->setText(
            tr("無法連線：%1")
                .arg(DescribeOpenFailure(event.error, PortMap::Current().DevicePath(link.port), event.problem).reason));
    else
        m_status->setText(
            tr("無法連線到 %1：%2").arg(LinkText(link), QString::fromLocal8Bit(std::strerror(event.error))));
}

// A scan the port's failure cut short says so, and why.
void CModbusMasterDlg::ShowScanEnded(const BusScan::Found& found)
{
    const int answered = int(found.ids.size());
    if (found.portFailed)
        m_status->setText(tr("掃描停止：%1；問了 %2 個 ID，%n 個回應", nullptr, answered)
                              .arg(OutcomeText(*found.portFailed))
                              .arg(found.scanned));
    else if (found.cancelled)
        m_status->setText(tr("掃描已取消：問了 %1 個 ID，%n 個回應", nullptr, answered).arg(found.scanned));
    else
        m_status->setText(tr("掃描完成：%n 個 ID 回應", nullptr, answered));
}

// A refusal of an edit made after the write was asked for stays said after it.
void CModbusMasterDlg::ShowWritten(const PollWorker::Event& event)
{
    QString text = event.reply.Answered() ? tr("已寫入：裝置 %1 位址 %2 起 %3 個（功能 %4），裝置已確認")
                                                .arg(event.write.id)
                                                .arg(event.write.address)
                                                .arg(event.write.values.size())
                                                .arg(event.write.Function(), 2, 10, QLatin1Char('0'))
                                          : tr("沒有寫入：裝置 %1 位址 %2（功能 %3）：%4")
                                                .arg(event.write.id)
                                                .arg(event.write.address)
                                                .arg(event.write.Function(), 2, 10, QLatin1Char('0'))
                                                .arg(OutcomeText(event.reply));
    if (!m_lastRefusal.isEmpty())
        text += tr("；") + m_lastRefusal;
    m_writeStatus->setText(text);
}

// The log is given up: the next poll logs nothing until a file is chosen
// again, and the label goes on saying why.
void CModbusMasterDlg::ShowLogFailed(const QString& why)
{
    m_logPath.clear();
    m_logStatus->setText(tr("記錄停止：%1").arg(why));
}

void CModbusMasterDlg::ShowStates()
{
    const std::vector<RowState> states = m_worker.States();
    if (states.size() != std::size_t(m_polled.size()))
        return;
    m_states = states;
    for (int r = 0; r < m_polled.size(); ++r) {
        if (m_polledAt[r] >= 0)
            m_rows->ShowState(m_polledAt[r], m_states[std::size_t(r)], m_refusals[r]);
    }
    m_values->ShowValues(m_polled, m_states);
    SendToPlot();
}

// Each new answer of a row sends its values marked for the plot once, at
// the time the answer came.
void CModbusMasterDlg::SendToPlot()
{
    if (m_sampledAt.size() != m_states.size())
        return;
    const QList<QList<LineValue>> marked = m_values->Marked(m_polled, m_states);
    const auto now = std::chrono::steady_clock::now();
    const qint64 wallNow = QDateTime::currentMSecsSinceEpoch();
    for (int r = 0; r < m_polled.size(); ++r) {
        const RowState& state = m_states[std::size_t(r)];
        if (!marked[r].isEmpty() && state.answeredAt && state.answeredAt != m_sampledAt[std::size_t(r)] &&
            state.last.Answered())
            emit ValuesSampled(
                marked[r],
                wallNow - std::chrono::duration_cast<std::chrono::milliseconds>(now - *state.answeredAt).count());
        m_sampledAt[std::size_t(r)] = state.answeredAt;
    }
}
