// The Modbus master window's parts: the connection, the rows with their
// buttons, the values, the bus scan, and how they stand in the window.

#include "app/CModbusMasterDlg.h"

#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {

// Sets neither a validator nor an input mask, so the field takes any text and the code that reads
// it has to parse it. This is also why it can serve the host field.
QLineEdit* NumberEdit(const QString& name, const QString& text, QWidget* parent)
{
    auto* edit = new QLineEdit(text, parent);
    edit->setObjectName(name);
    return edit;
}

// Hands the pointer back with its own type, so that a widget is made, named and stored in one
// expression without a cast. The object names let findChild reach the widgets.
template <typename Widget>
Widget* Named(Widget* widget, const QString& name)
{
    widget->setObjectName(name);
    return widget;
}

}  // namespace

// The parts are made in the order the focus goes through them.
void CModbusMasterDlg::Build()
{
    QGroupBox* connection = BuildConnection();
    m_rows = std::make_unique<ModbusRowsTable>(this);
    // Made between the two tables because Tab by default visits widgets in the order they were
    // created, not in the order the layouts place them.
    QLayout* rowButtons = BuildRowButtons();
    m_values = std::make_unique<ModbusValuesTable>(this);
    m_writeStatus =
        Named(new QLabel(tr("線圈與保持暫存器的值可以改：按 Enter 寫入（幾個值以空白分開：寫入連續的位址）"), this),
              QStringLiteral("writeStatus"));
    // Without wrapping, the label's minimum width would be that of its longest line, and the
    // window could not be made narrower than that.
    m_writeStatus->setWordWrap(true);
    QGroupBox* scan = BuildScan();

    auto* middle = new QHBoxLayout;
    auto* tables = new QVBoxLayout;
    // The stretch factors 1 and 2 share the height between the tables: of 600 pixels the rows get
    // about 200 and the values about 400, as far as their minimum sizes allow. The buttons and the
    // status label have no stretch.
    tables->addWidget(m_rows->Widget(), 1);
    tables->addLayout(rowButtons);
    tables->addWidget(m_values->Widget(), 2);
    tables->addWidget(m_writeStatus);
    // Only the tables stretch sideways, so widening the window widens them while the scan group
    // stays near its preferred width.
    middle->addLayout(tables, 1);
    middle->addWidget(scan);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(connection);
    layout->addLayout(middle, 1);
    resize(1100, 700);

    connect(m_rows.get(), &ModbusRowsTable::RowChanged, this, &CModbusMasterDlg::OnRowChanged);
    // itemChanged is emitted for changes made by code as well as for the user's edits, so filling
    // the table also reaches OnValueEdited unless the table's signals are blocked meanwhile.
    connect(m_values->Widget(), &QTableWidget::itemChanged, this, &CModbusMasterDlg::OnValueEdited);
    // The same slot as the refresh button's, run once here when all the widgets exist, so the
    // first listing needs no click.
    ListPorts();
}

QGroupBox* CModbusMasterDlg::BuildConnection()
{
    auto* connection = new QGroupBox(tr("連線"), this);
    m_kind = Named(new QComboBox(connection), QStringLiteral("connectionKind"));
    // A combo box selects the first entry added to it, so the order of the entries also sets the
    // defaults here and below: RTU, the first of kModbusBauds, parity N, 8 data bits and 1 stop
    // bit.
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
    // The list's type is spelled out because the pointers are of different classes, from which a
    // bare braced list could not deduce one.
    for (QWidget* widget :
         std::initializer_list<QWidget*>{m_kind, m_port, refresh, m_baud, m_parity, m_dataBits, m_stopBits})
        line->addWidget(widget);
    line->addWidget(new QLabel(tr("主機"), connection));
    line->addWidget(m_host);
    line->addWidget(new QLabel(tr("TCP 埠"), connection));
    line->addWidget(m_tcpPort);
    line->addWidget(new QLabel(tr("回應時限 (ms)"), connection));
    line->addWidget(m_responseMs);
    line->addWidget(m_connect);
    auto* layout = new QVBoxLayout(connection);
    layout->addLayout(line);
    layout->addWidget(m_status);

    // Connected after the entries were added, so the change to index 0 that adding them causes
    // does not reach ShowKind; only later changes do.
    connect(m_kind, &QComboBox::currentIndexChanged, this, &CModbusMasterDlg::ShowKind);
    connect(refresh, &QPushButton::clicked, this, &CModbusMasterDlg::ListPorts);
    connect(m_connect, &QPushButton::clicked, this, &CModbusMasterDlg::OnConnect);
    return connection;
}

// The buttons are children of the window from the start, but the returned layout has no parent
// until Build adds it to the tables' column, which then owns it.
QLayout* CModbusMasterDlg::BuildRowButtons()
{
    m_addRow = Named(new QPushButton(tr("新增列"), this), QStringLiteral("addRow"));
    m_removeRow = Named(new QPushButton(tr("刪除列"), this), QStringLiteral("removeRow"));
    m_period = NumberEdit(QStringLiteral("period"), QStringLiteral("1000"), this);
    m_poll = Named(new QPushButton(tr("開始輪詢"), this), QStringLiteral("poll"));
    m_log = Named(new QPushButton(tr("記錄到檔案…"), this), QStringLiteral("log"));
    m_logStatus = Named(new QLabel(this), QStringLiteral("logStatus"));
    m_save = Named(new QPushButton(tr("儲存設定…"), this), QStringLiteral("save"));
    m_load = Named(new QPushButton(tr("載入設定…"), this), QStringLiteral("load"));
    auto* buttons = new QHBoxLayout;
    for (QWidget* widget : std::initializer_list<QWidget*>{m_addRow, m_removeRow})
        buttons->addWidget(widget);
    buttons->addWidget(new QLabel(tr("週期 (ms)"), this));
    buttons->addWidget(m_period);
    for (QWidget* widget : std::initializer_list<QWidget*>{m_poll, m_log, m_logStatus})
        buttons->addWidget(widget);
    // Takes up the spare width, which keeps saving and loading at the right edge, apart from the
    // polling controls.
    buttons->addStretch();
    buttons->addWidget(m_save);
    buttons->addWidget(m_load);

    // A new row starts as a copy of the last one, which suits a series of similar rows: with 3
    // rows, row 2 is copied. The count is tested first because an empty table would ask for row
    // -1; it gets a default PollRow instead.
    connect(m_addRow, &QPushButton::clicked, this,
            [this] { m_rows->Add(m_rows->Count() > 0 ? *m_rows->Row(m_rows->Count() - 1, nullptr) : PollRow{}); });
    connect(m_removeRow, &QPushButton::clicked, this, &CModbusMasterDlg::OnRemoveRow);
    connect(m_poll, &QPushButton::clicked, this, &CModbusMasterDlg::OnPoll);
    connect(m_log, &QPushButton::clicked, this, &CModbusMasterDlg::OnLog);
    connect(m_save, &QPushButton::clicked, this, &CModbusMasterDlg::OnSave);
    connect(m_load, &QPushButton::clicked, this, &CModbusMasterDlg::OnLoad);
    return buttons;
}

QGroupBox* CModbusMasterDlg::BuildScan()
{
    auto* scan = new QGroupBox(tr("掃描匯流排"), this);
    // The defaults span 1 to 247, the addresses Modbus gives to single devices; 0 is the broadcast
    // address, which no device answers.
    m_scanFrom = NumberEdit(QStringLiteral("scanFrom"), QStringLiteral("1"), scan);
    m_scanTo = NumberEdit(QStringLiteral("scanTo"), QStringLiteral("247"), scan);
    // Much shorter than the connection's default of 1000 ms, since silent IDs use up the whole
    // limit: 247 of them at 100 ms take about 25 seconds, and at 1000 ms would take over 4
    // minutes.
    m_scanLimit = NumberEdit(QStringLiteral("scanLimit"), QStringLiteral("100"), scan);
    m_scan = Named(new QPushButton(tr("掃描"), scan), QStringLiteral("scan"));
    m_scanProgress = Named(new QProgressBar(scan), QStringLiteral("scanProgress"));
    m_found = Named(new QListWidget(scan), QStringLiteral("scanFound"));
    auto* form = new QFormLayout;
    // addRow makes the label itself and ties it to the field as its buddy.
    form->addRow(tr("從 ID"), m_scanFrom);
    form->addRow(tr("到 ID"), m_scanTo);
    form->addRow(tr("每個 ID 的時限 (ms)"), m_scanLimit);
    auto* layout = new QVBoxLayout(scan);
    layout->addLayout(form);
    layout->addWidget(m_scan);
    layout->addWidget(m_scanProgress);
    layout->addWidget(m_found);

    connect(m_scan, &QPushButton::clicked, this, &CModbusMasterDlg::OnScan);
    return scan;
}
