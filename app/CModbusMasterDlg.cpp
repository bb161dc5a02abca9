#include "app/CModbusMasterDlg.h"

#include "app/ProgramSettings.h"
#include "core/FileReplacing.h"
#include "core/OpenFailure.h"
#include "core/WholeFile.h"
#include "platform/Shell.h"
#include "serial/PortMap.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDateTime>
#include <QEvent>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QStyledItemDelegate>
#include <QTableWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

const QString kSetupKey = QStringLiteral("modbusMaster/setup");

const char* const kSetupFilter = QT_TRANSLATE_NOOP("CModbusMasterDlg", "Modbus 設定 (*.json)|*.json|所有檔案 (*)|*||");
const char* const kLogFilter = QT_TRANSLATE_NOOP("CModbusMasterDlg", "CSV 檔 (*.csv)|*.csv||");

// A value goes to the device only when its edit is confirmed with Enter;
// leaving the edit otherwise drops what was typed.
// It also tells which value is being edited, which the poll leaves alone.
class EnterOnlyDelegate : public QStyledItemDelegate {
public:
    EnterOnlyDelegate(QObject* parent, QPersistentModelIndex* editing) : QStyledItemDelegate(parent), m_editing(editing) {}

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        *m_editing = index;
        return QStyledItemDelegate::createEditor(parent, option, index);
    }
    void destroyEditor(QWidget* editor, const QModelIndex& index) const override
    {
        *m_editing = QPersistentModelIndex();
        QStyledItemDelegate::destroyEditor(editor, index);
    }

protected:
    bool eventFilter(QObject* object, QEvent* event) override
    {
        if (event->type() == QEvent::FocusOut) {
            if (auto* editor = qobject_cast<QWidget*>(object))
                emit closeEditor(editor, NoHint);
            return true;
        }
        return QStyledItemDelegate::eventFilter(object, event);
    }

private:
    QPersistentModelIndex* m_editing;
};

QLineEdit* NumberEdit(const QString& name, const QString& text, QWidget* parent)
{
    auto* edit = new QLineEdit(text, parent);
    edit->setObjectName(name);
    return edit;
}

template <typename Widget>
Widget* Named(Widget* widget, const QString& name)
{
    widget->setObjectName(name);
    return widget;
}

std::optional<int> WholeIn(const QString& text)
{
    bool ok = false;
    const int value = text.trimmed().toInt(&ok, 10);
    return ok ? std::optional<int>(value) : std::nullopt;
}

QString Age(const RowState& state)
{
    if (!state.answeredAt)
        return QStringLiteral("—");
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - *state.answeredAt).count();
    return QStringLiteral("%1 s").arg(seconds, 0, 'f', 1);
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

void CModbusMasterDlg::Build()
{
    auto* connection = new QGroupBox(tr("連線"), this);
    m_kind = Named(new QComboBox(connection), QStringLiteral("connectionKind"));
    m_kind->addItems({tr("RTU（序列埠）"), tr("TCP（閘道）")});
    m_port = Named(new QComboBox(connection), QStringLiteral("port"));
    m_baud = Named(new QComboBox(connection), QStringLiteral("baud"));
    for (const int baud : kModbusBauds)
        m_baud->addItem(QString::number(baud));
    m_parity = Named(new QComboBox(connection), QStringLiteral("parity"));
    m_parity->addItems({QStringLiteral("N"), QStringLiteral("E"), QStringLiteral("O")});
    m_dataBits = Named(new QComboBox(connection), QStringLiteral("dataBits"));
    m_dataBits->addItems({QStringLiteral("8"), QStringLiteral("7")});
    m_stopBits = Named(new QComboBox(connection), QStringLiteral("stopBits"));
    m_stopBits->addItems({QStringLiteral("1"), QStringLiteral("2")});
    m_host = NumberEdit(QStringLiteral("host"), {}, connection);
    m_tcpPort = NumberEdit(QStringLiteral("tcpPort"), QStringLiteral("502"), connection);
    m_responseMs = NumberEdit(QStringLiteral("responseMs"), QStringLiteral("1000"), connection);
    m_connect = Named(new QPushButton(tr("連線"), connection), QStringLiteral("connect"));
    auto* refresh = Named(new QPushButton(tr("重整"), connection), QStringLiteral("refreshPorts"));
    m_status = Named(new QLabel(tr("未連線"), connection), QStringLiteral("status"));
    m_status->setWordWrap(true);
    auto* line = new QHBoxLayout;
    for (QWidget* widget : std::initializer_list<QWidget*>{m_kind, m_port, refresh, m_baud, m_parity, m_dataBits, m_stopBits})
        line->addWidget(widget);
    line->addWidget(new QLabel(tr("主機"), connection));
    line->addWidget(m_host);
    line->addWidget(new QLabel(tr("TCP 埠"), connection));
    line->addWidget(m_tcpPort);
    line->addWidget(new QLabel(tr("回應時限 (ms)"), connection));
    line->addWidget(m_responseMs);
    line->addWidget(m_connect);
    auto* connectionLayout = new QVBoxLayout(connection);
    connectionLayout->addLayout(line);
    connectionLayout->addWidget(m_status);

    m_rows = Named(new QTableWidget(0, kRowColumns, this), QStringLiteral("rows"));
    m_rows->setHorizontalHeaderLabels({tr("裝置 ID"), tr("功能"), tr("位址"), tr("數量"), tr("格式"),
                                       tr("單一值用 16/15"), tr("要求"), tr("回應"), tr("逾時"), tr("CRC 錯誤"),
                                       tr("例外"), tr("狀態")});
    m_rows->horizontalHeader()->setStretchLastSection(true);
    m_addRow = Named(new QPushButton(tr("新增列"), this), QStringLiteral("addRow"));
    m_removeRow = Named(new QPushButton(tr("刪除列"), this), QStringLiteral("removeRow"));
    m_period = NumberEdit(QStringLiteral("period"), QStringLiteral("1000"), this);
    m_poll = Named(new QPushButton(tr("開始輪詢"), this), QStringLiteral("poll"));
    m_log = Named(new QPushButton(tr("記錄到檔案…"), this), QStringLiteral("log"));
    m_logStatus = Named(new QLabel(this), QStringLiteral("logStatus"));
    m_save = Named(new QPushButton(tr("儲存設定…"), this), QStringLiteral("save"));
    m_load = Named(new QPushButton(tr("載入設定…"), this), QStringLiteral("load"));
    auto* rowButtons = new QHBoxLayout;
    for (QWidget* widget : std::initializer_list<QWidget*>{m_addRow, m_removeRow})
        rowButtons->addWidget(widget);
    rowButtons->addWidget(new QLabel(tr("週期 (ms)"), this));
    rowButtons->addWidget(m_period);
    for (QWidget* widget : std::initializer_list<QWidget*>{m_poll, m_log, m_logStatus})
        rowButtons->addWidget(widget);
    rowButtons->addStretch();
    rowButtons->addWidget(m_save);
    rowButtons->addWidget(m_load);

    m_values = Named(new QTableWidget(0, kValueColumns, this), QStringLiteral("values"));
    m_values->setHorizontalHeaderLabels({tr("列"), tr("裝置 ID"), tr("位址"), tr("值"), tr("經過"), tr("繪圖")});
    m_values->verticalHeader()->hide();
    m_values->setItemDelegate(new EnterOnlyDelegate(m_values, &m_editing));
    m_values->horizontalHeader()->setStretchLastSection(true);
    m_writeStatus =
        Named(new QLabel(tr("線圈與保持暫存器的值可以改：按 Enter 寫入（幾個值以空白分開：寫入連續的位址）"), this),
              QStringLiteral("writeStatus"));
    m_writeStatus->setWordWrap(true);

    auto* scan = new QGroupBox(tr("掃描匯流排"), this);
    m_scanFrom = NumberEdit(QStringLiteral("scanFrom"), QStringLiteral("1"), scan);
    m_scanTo = NumberEdit(QStringLiteral("scanTo"), QStringLiteral("247"), scan);
    m_scanLimit = NumberEdit(QStringLiteral("scanLimit"), QStringLiteral("100"), scan);
    m_scan = Named(new QPushButton(tr("掃描"), scan), QStringLiteral("scan"));
    m_scanProgress = Named(new QProgressBar(scan), QStringLiteral("scanProgress"));
    m_found = Named(new QListWidget(scan), QStringLiteral("scanFound"));
    auto* scanForm = new QFormLayout;
    scanForm->addRow(tr("從 ID"), m_scanFrom);
    scanForm->addRow(tr("到 ID"), m_scanTo);
    scanForm->addRow(tr("每個 ID 的時限 (ms)"), m_scanLimit);
    auto* scanLayout = new QVBoxLayout(scan);
    scanLayout->addLayout(scanForm);
    scanLayout->addWidget(m_scan);
    scanLayout->addWidget(m_scanProgress);
    scanLayout->addWidget(m_found);

    auto* middle = new QHBoxLayout;
    auto* tables = new QVBoxLayout;
    tables->addWidget(m_rows, 1);
    tables->addLayout(rowButtons);
    tables->addWidget(m_values, 2);
    tables->addWidget(m_writeStatus);
    middle->addLayout(tables, 1);
    middle->addWidget(scan);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(connection);
    layout->addLayout(middle, 1);
    resize(1100, 700);

    connect(m_kind, &QComboBox::currentIndexChanged, this, &CModbusMasterDlg::ShowKind);
    connect(refresh, &QPushButton::clicked, this, &CModbusMasterDlg::ListPorts);
    connect(m_connect, &QPushButton::clicked, this, &CModbusMasterDlg::OnConnect);
    connect(m_addRow, &QPushButton::clicked, this, [this] { AddRow(m_rows->rowCount() > 0 ? *RowAt(m_rows->rowCount() - 1, nullptr) : PollRow{}); });
    connect(m_removeRow, &QPushButton::clicked, this, [this] {
        if (m_rows->rowCount() > 0)
            m_rows->removeRow(m_rows->currentRow() >= 0 ? m_rows->currentRow() : m_rows->rowCount() - 1);
    });
    connect(m_poll, &QPushButton::clicked, this, &CModbusMasterDlg::OnPoll);
    connect(m_scan, &QPushButton::clicked, this, &CModbusMasterDlg::OnScan);
    connect(m_log, &QPushButton::clicked, this, &CModbusMasterDlg::OnLog);
    connect(m_save, &QPushButton::clicked, this, &CModbusMasterDlg::OnSave);
    connect(m_load, &QPushButton::clicked, this, &CModbusMasterDlg::OnLoad);
    connect(m_values, &QTableWidget::itemChanged, this, &CModbusMasterDlg::OnValueEdited);
    ListPorts();
}

void CModbusMasterDlg::ListPorts()
{
    const QString chosen = m_port->currentText();
    m_port->clear();
    PortMap& ports = PortMap::Current();
    ports.Refresh();
    for (int number = 1; number <= PortMap::kHighestPort; ++number) {
        if (ports.Exists(number))
            m_port->addItem(QStringLiteral("COM%1").arg(number), number);
    }
    if (const int index = m_port->findText(chosen); index >= 0)
        m_port->setCurrentIndex(index);
}

void CModbusMasterDlg::ShowKind()
{
    const bool tcp = m_kind->currentIndex() == 1;
    for (QWidget* widget : std::initializer_list<QWidget*>{m_port, m_baud, m_parity, m_dataBits, m_stopBits})
        widget->setVisible(!tcp);
    m_host->setVisible(tcp);
    m_tcpPort->setVisible(tcp);
}

void CModbusMasterDlg::AddRow(const PollRow& row)
{
    const int at = m_rows->rowCount();
    m_rows->insertRow(at);
    m_rows->setItem(at, kId, new QTableWidgetItem(QString::number(row.id)));
    auto* function = new QComboBox(m_rows);
    for (int code = kReadCoils; code <= kReadInputRegisters; ++code)
        function->addItem(FunctionLabel(code), code);
    // A function the window does not list (from a file) stays what the file
    // said, so it is kept when saved and refused when polled.
    if (function->findData(row.function) < 0)
        function->addItem(FunctionLabel(row.function), row.function);
    function->setCurrentIndex(function->findData(row.function));
    m_rows->setCellWidget(at, kFunction, function);
    m_rows->setItem(at, kAddress, new QTableWidgetItem(QString::number(row.address)));
    m_rows->setItem(at, kCount, new QTableWidgetItem(QString::number(row.count)));
    auto* format = new QComboBox(m_rows);
    for (const ValueFormat each : kValueFormats)
        format->addItem(FormatLabel(each), int(each));
    format->setCurrentIndex(format->findData(int(row.format)));
    m_rows->setCellWidget(at, kFormat, format);
    auto* single = new QTableWidgetItem;
    single->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable);
    single->setCheckState(row.singleAsMultiple ? Qt::Checked : Qt::Unchecked);
    m_rows->setItem(at, kSingleAsMultiple, single);
    for (int column = kRequests; column < kRowColumns; ++column) {
        auto* item = new QTableWidgetItem;
        item->setFlags(Qt::ItemIsEnabled);
        m_rows->setItem(at, column, item);
    }
    m_rows->item(at, kRowStatus)->setText(RowProblem(row));
}

std::optional<PollRow> CModbusMasterDlg::RowAt(int index, QString* problem) const
{
    // Whatever of the row reads is kept, also when another cell does not.
    PollRow row;
    const std::optional<int> id = WholeIn(m_rows->item(index, kId)->text());
    const std::optional<int> address = WholeIn(m_rows->item(index, kAddress)->text());
    const std::optional<int> count = WholeIn(m_rows->item(index, kCount)->text());
    row.id = id.value_or(row.id);
    row.function = static_cast<QComboBox*>(m_rows->cellWidget(index, kFunction))->currentData().toInt();
    row.address = address.value_or(row.address);
    row.count = count.value_or(row.count);
    row.format = ValueFormat(static_cast<QComboBox*>(m_rows->cellWidget(index, kFormat))->currentData().toInt());
    row.singleAsMultiple = m_rows->item(index, kSingleAsMultiple)->checkState() == Qt::Checked;
    if (!id || !address || !count) {
        if (problem)
            *problem = tr("裝置 ID、位址與數量都要是整數");
        return problem ? std::nullopt : std::optional<PollRow>(row);
    }
    if (problem)
        *problem = RowProblem(row);
    return row;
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
    for (int i = 0; i < m_rows->rowCount(); ++i)
        setup.rows << *RowAt(i, nullptr);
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
    m_rows->setRowCount(0);
    for (const PollRow& row : setup.rows)
        AddRow(row);
    ShowKind();
}

void CModbusMasterDlg::EnableControls()
{
    const bool started = m_worker.Started();
    const bool idle = !m_polling && !m_scanning;
    for (QWidget* widget : std::initializer_list<QWidget*>{m_kind, m_port, m_baud, m_parity, m_dataBits, m_stopBits, m_host,
                                                           m_tcpPort, m_responseMs})
        widget->setEnabled(!m_connected && !m_connecting);
    m_connect->setEnabled(started && !m_connecting && idle);
    m_connect->setText(m_connected ? tr("中斷") : tr("連線"));
    m_rows->setEnabled(!m_polling);
    m_addRow->setEnabled(!m_polling && m_rows->rowCount() < kMostRows);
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

void CModbusMasterDlg::OnConnect()
{
    if (m_connected) {
        m_worker.Disconnect();
        m_connected = false;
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

void CModbusMasterDlg::StartPoll()
{
    const std::optional<int> period = WholeIn(m_period->text());
    if (!period || *period < 0 || *period > kLongestPeriodMs) {
        m_status->setText(tr("週期必須是 0 到 3600000 毫秒"));
        return;
    }
    m_polled.clear();
    m_polledAt.clear();
    for (int i = 0; i < m_rows->rowCount(); ++i) {
        QString problem;
        const std::optional<PollRow> row = RowAt(i, &problem);
        m_rows->item(i, kRowStatus)->setText(problem);
        for (int column = kRequests; column < kRowStatus; ++column)
            m_rows->item(i, column)->setText({});
        if (row && problem.isEmpty()) {
            m_polled << *row;
            m_polledAt << i;
        }
    }
    if (m_polled.isEmpty()) {
        m_status->setText(tr("沒有可以輪詢的列：每一列的狀態說明原因"));
        return;
    }
    m_refusals = QStringList(m_polled.size());
    std::unique_ptr<PollLog> log;
    if (!m_logPath.isEmpty()) {
        log = std::make_unique<PollLog>();
        QString why;
        if (!log->Open(m_logPath, CsvHeading(m_polled), &why)) {
            m_logStatus->setText(why);
            return;
        }
        m_logStatus->setText(tr("記錄到 %1").arg(m_logPath));
    }
    const QSignalBlocker quiet(m_values);
    m_showing = true;
    m_values->setRowCount(0);
    for (int r = 0; r < m_polled.size(); ++r) {
        const PollRow& row = m_polled[r];
        const bool writable = row.function == kReadCoils || row.function == kReadHoldingRegisters;
        for (int i = 0; i < ValueCount(row); ++i) {
            const int at = m_values->rowCount();
            m_values->insertRow(at);
            const QStringList cells{QString::number(m_polledAt[r] + 1), QString::number(row.id),
                                    QString::number(ValueAddress(row, i)), QString(), QStringLiteral("—"), QString()};
            for (int column = 0; column < kValueColumns; ++column) {
                auto* item = new QTableWidgetItem(cells[column]);
                item->setFlags(column == kValue && writable ? Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsEditable
                                                            : Qt::ItemIsEnabled | Qt::ItemIsSelectable);
                if (column == kValuePlot) {
                    item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable);
                    item->setCheckState(Qt::Unchecked);
                }
                item->setData(Qt::UserRole, r);
                item->setData(Qt::UserRole + 1, i);
                m_values->setItem(at, column, item);
            }
        }
    }
    m_showing = false;
    m_sampledAt.assign(std::size_t(m_polled.size()), std::nullopt);
    m_worker.StartPoll(m_polled, *period, std::move(log));
    m_polling = true;
    KeepSetup();
    EnableControls();
}

void CModbusMasterDlg::StopPoll()
{
    m_worker.StopPoll();
    m_polling = false;
    if (!m_logPath.isEmpty())
        m_logStatus->setText(tr("已記錄到 %1").arg(m_logPath));
    EnableControls();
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
    if (!ReadWholeFile(path, &content, &why)) {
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

void CModbusMasterDlg::OnValueEdited(QTableWidgetItem* item)
{
    if (m_showing || item->column() != kValue)
        return;
    const int r = item->data(Qt::UserRole).toInt();
    const int index = item->data(Qt::UserRole + 1).toInt();
    const QString text = item->text();
    {
        // What shows is what the device holds, until the next answer says otherwise.
        const QSignalBlocker quiet(m_values);
        const std::vector<RowState> states = m_worker.States();
        const QStringList shown = std::size_t(r) < states.size() ? RowValueTexts(m_polled[r], states[std::size_t(r)].values) : QStringList();
        item->setText(shown.value(index));
    }
    if (!m_polling || r < 0 || r >= m_polled.size())
        return;
    QString why;
    const std::optional<ModbusWrite> write = EditWrite(m_polled[r], index, text, &why);
    m_refusals[r] = write ? QString() : tr("沒有寫入：%1").arg(why);
    if (!write) {
        m_writeStatus->setText(m_refusals[r]);
        ShowStates();
        return;
    }
    m_writeStatus->setText(tr("寫入中：裝置 %1 位址 %2（功能 %3）")
                               .arg(write->id)
                               .arg(write->address)
                               .arg(write->Function(), 2, 10, QLatin1Char('0')));
    m_worker.Write(*write);
}

void CModbusMasterDlg::Refresh()
{
    for (const PollWorker::Event& event : m_worker.TakeEvents())
        TakeEvent(event);
    if (m_polling)
        ShowStates();
}

void CModbusMasterDlg::TakeEvent(const PollWorker::Event& event)
{
    switch (event.kind) {
    case PollWorker::Event::Kind::Connected: {
        // Only the last connect asked for counts, and only while it is awaited:
        // one the window let go of meanwhile (closed) has been undone.
        if (--m_connectsAsked > 0 || !m_connecting)
            break;
        m_connecting = false;
        m_connected = event.error == 0;
        const ModbusLink link = Link();
        if (m_connected)
            m_status->setText(tr("已連線：%1").arg(LinkText(link)));
        else if (link.kind == ModbusLink::Kind::Rtu)
            m_status->setText(
                tr("無法連線：%1")
                    .arg(DescribeOpenFailure(event.error, PortMap::Current().DevicePath(link.port)).reason));
        else
            m_status->setText(
                tr("無法連線到 %1：%2").arg(LinkText(link), QString::fromLocal8Bit(std::strerror(event.error))));
        break;
    }
    case PollWorker::Event::Kind::Written:
        m_writeStatus->setText(event.reply.Answered() ? tr("已寫入：裝置 %1 位址 %2 起 %3 個（功能 %4），裝置已確認")
                                                            .arg(event.write.id)
                                                            .arg(event.write.address)
                                                            .arg(event.write.values.size())
                                                            .arg(event.write.Function(), 2, 10, QLatin1Char('0'))
                                                      : tr("沒有寫入：裝置 %1 位址 %2（功能 %3）：%4")
                                                            .arg(event.write.id)
                                                            .arg(event.write.address)
                                                            .arg(event.write.Function(), 2, 10, QLatin1Char('0'))
                                                            .arg(OutcomeText(event.reply)));
        break;
    case PollWorker::Event::Kind::Scanned:
        m_scanProgress->setValue(event.id);
        if (event.present)
            m_found->addItem(QStringLiteral("ID %1").arg(event.id));
        break;
    case PollWorker::Event::Kind::ScanEnded:
        m_scanning = false;
        m_status->setText(event.found.cancelled
                              ? tr("掃描已取消：問了 %1 個 ID，%n 個回應", nullptr, int(event.found.ids.size()))
                                    .arg(event.found.scanned)
                              : tr("掃描完成：%n 個 ID 回應", nullptr, int(event.found.ids.size())));
        break;
    case PollWorker::Event::Kind::LogFailed:
        m_logStatus->setText(tr("記錄停止：%1").arg(event.text));
        break;
    }
    EnableControls();
}

void CModbusMasterDlg::ShowStates()
{
    const std::vector<RowState> states = m_worker.States();
    if (states.size() != std::size_t(m_polled.size()))
        return;
    for (int r = 0; r < m_polled.size(); ++r) {
        const RowState& state = states[std::size_t(r)];
        const RowCounters& counters = state.counters;
        const int at = m_polledAt[r];
        QStringList status;
        if (counters.requests > 0)
            status << OutcomeText(state.last);
        if (!m_refusals[r].isEmpty())
            status << m_refusals[r];
        const QStringList cells{QString::number(counters.requests), QString::number(counters.answers),
                                QString::number(counters.timeouts), QString::number(counters.crcErrors),
                                counters.ExceptionsText(),          status.join(tr("；"))};
        for (int column = kRequests; column < kRowColumns; ++column) {
            if (m_rows->item(at, column)->text() != cells[column - kRequests])
                m_rows->item(at, column)->setText(cells[column - kRequests]);
        }
    }
    const QSignalBlocker quiet(m_values);
    m_showing = true;
    QList<QStringList> texts;
    for (int r = 0; r < m_polled.size(); ++r)
        texts << RowValueTexts(m_polled[r], states[std::size_t(r)].values);
    for (int at = 0; at < m_values->rowCount(); ++at) {
        QTableWidgetItem* value = m_values->item(at, kValue);
        const int r = value->data(Qt::UserRole).toInt();
        const int index = value->data(Qt::UserRole + 1).toInt();
        // A value being edited keeps what is typed.
        if (m_editing != m_values->indexFromItem(value) && value->text() != texts[r].value(index))
            value->setText(texts[r].value(index));
        m_values->item(at, kValueAge)->setText(Age(states[std::size_t(r)]));
    }
    m_showing = false;
    SendToPlot(states, texts);
}

namespace {

// The number a value's text stands for, in the plot.
std::optional<double> PlotNumber(ValueFormat format, const QString& text)
{
    bool ok = false;
    double value = 0;
    if (format == ValueFormat::Hex)
        value = double(text.mid(2).toUInt(&ok, 16));
    else if (format == ValueFormat::Binary)
        value = double(text.toUInt(&ok, 2));
    else
        value = text.toDouble(&ok);
    return ok && std::isfinite(value) ? std::optional<double>(value) : std::nullopt;
}

// "ID1 HR100": the device, the table (coils, discrete inputs, holding and
// input registers) and the address.
QString PlotName(const PollRow& row, int address)
{
    static const char* const kTables[] = {"C", "DI", "HR", "IR"};
    const int table = std::clamp(row.function, kReadCoils, kReadInputRegisters) - kReadCoils;
    return QStringLiteral("ID%1 %2%3").arg(row.id).arg(QLatin1String(kTables[table])).arg(address);
}

}  // namespace

// Each new answer of a row sends its values marked for the plot once, at
// the time the answer came.
void CModbusMasterDlg::SendToPlot(const std::vector<RowState>& states, const QList<QStringList>& texts)
{
    if (m_sampledAt.size() != states.size())
        return;
    QList<QList<LineValue>> fresh(m_polled.size());
    for (int at = 0; at < m_values->rowCount(); ++at) {
        const QTableWidgetItem* plot = m_values->item(at, kValuePlot);
        const int r = plot->data(Qt::UserRole).toInt();
        const RowState& state = states[std::size_t(r)];
        if (plot->checkState() != Qt::Checked || !state.answeredAt || state.answeredAt == m_sampledAt[std::size_t(r)] ||
            !state.last.Answered())
            continue;
        const int index = plot->data(Qt::UserRole + 1).toInt();
        if (const std::optional<double> value = PlotNumber(m_polled[r].format, texts[r].value(index)))
            fresh[r] << LineValue{PlotName(m_polled[r], ValueAddress(m_polled[r], index)), *value};
    }
    const auto now = std::chrono::steady_clock::now();
    const qint64 wallNow = QDateTime::currentMSecsSinceEpoch();
    for (int r = 0; r < m_polled.size(); ++r) {
        const RowState& state = states[std::size_t(r)];
        if (!fresh[r].isEmpty())
            emit ValuesSampled(fresh[r], wallNow - std::chrono::duration_cast<std::chrono::milliseconds>(now - *state.answeredAt).count());
        m_sampledAt[std::size_t(r)] = state.answeredAt;
    }
}
