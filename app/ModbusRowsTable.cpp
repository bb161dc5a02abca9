#include "app/ModbusRowsTable.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QHeaderView>
#include <QScopedValueRollback>
#include <QTableWidget>

namespace {

// The texts are the window's.
struct Words {
    Q_DECLARE_TR_FUNCTIONS(CModbusMasterDlg)
};

std::optional<int> WholeIn(const QString& text)
{
    bool ok = false;
    const int value = text.trimmed().toInt(&ok, 10);
    return ok ? std::optional<int>(value) : std::nullopt;
}

QComboBox* Combo(const QTableWidget* table, int index, int column)
{
    return static_cast<QComboBox*>(table->cellWidget(index, column));
}

}  // namespace

ModbusRowsTable::ModbusRowsTable(QWidget* parent) : m_table(new QTableWidget(0, kRowColumns, parent))
{
    m_table->setObjectName(QStringLiteral("rows"));
    m_table->setHorizontalHeaderLabels({Words::tr("裝置 ID"), Words::tr("功能"), Words::tr("位址"), Words::tr("數量"),
                                        Words::tr("格式"), Words::tr("單一值用 16/15"), Words::tr("要求"),
                                        Words::tr("回應"), Words::tr("逾時"), Words::tr("CRC 錯誤"), Words::tr("例外"),
                                        Words::tr("狀態")});
    m_table->horizontalHeader()->setStretchLastSection(true);
    connect(m_table, &QTableWidget::itemChanged, this,
            [this](QTableWidgetItem* item) { CellChanged(item->row(), item->column()); });
}

int ModbusRowsTable::Count() const
{
    return m_table->rowCount();
}

void ModbusRowsTable::Add(const PollRow& row)
{
    const QScopedValueRollback filling(m_filling, true);
    const int at = m_table->rowCount();
    m_table->insertRow(at);
    m_table->setItem(at, kId, new QTableWidgetItem(QString::number(row.id)));
    auto* function = new QComboBox(m_table);
    for (int code = kReadCoils; code <= kReadInputRegisters; ++code)
        function->addItem(FunctionLabel(code), code);
    // A function the window does not list (from a file) stays what the file
    // said, so it is kept when saved and refused when polled.
    if (function->findData(row.function) < 0)
        function->addItem(FunctionLabel(row.function), row.function);
    function->setCurrentIndex(function->findData(row.function));
    m_table->setCellWidget(at, kFunction, function);
    m_table->setItem(at, kAddress, new QTableWidgetItem(QString::number(row.address)));
    m_table->setItem(at, kCount, new QTableWidgetItem(QString::number(row.count)));
    auto* format = new QComboBox(m_table);
    for (const ValueFormat each : kValueFormats)
        format->addItem(FormatLabel(each), int(each));
    format->setCurrentIndex(format->findData(int(row.format)));
    m_table->setCellWidget(at, kFormat, format);
    auto* single = new QTableWidgetItem;
    single->setCheckState(row.singleAsMultiple ? Qt::Checked : Qt::Unchecked);
    m_table->setItem(at, kSingleAsMultiple, single);
    for (int column = kRequests; column < kRowColumns; ++column) {
        auto* item = new QTableWidgetItem;
        item->setFlags(Qt::ItemIsEnabled);
        m_table->setItem(at, column, item);
    }
    m_table->item(at, kRowStatus)->setText(RowProblem(row));
    Lock(at);
    connect(function, &QComboBox::currentIndexChanged, this, [this, function] { WidgetChanged(function, kFunction); });
    connect(format, &QComboBox::currentIndexChanged, this, [this, format] { WidgetChanged(format, kFormat); });
}

void ModbusRowsTable::Remove(int index)
{
    m_table->removeRow(index);
}

void ModbusRowsTable::Clear()
{
    m_table->setRowCount(0);
}

std::optional<PollRow> ModbusRowsTable::Row(int index, QString* problem) const
{
    // Whatever of the row reads is kept, also when another cell does not.
    PollRow row;
    const std::optional<int> id = WholeIn(m_table->item(index, kId)->text());
    const std::optional<int> address = WholeIn(m_table->item(index, kAddress)->text());
    const std::optional<int> count = WholeIn(m_table->item(index, kCount)->text());
    row.id = id.value_or(row.id);
    row.function = Combo(m_table, index, kFunction)->currentData().toInt();
    row.address = address.value_or(row.address);
    row.count = count.value_or(row.count);
    row.format = ValueFormat(Combo(m_table, index, kFormat)->currentData().toInt());
    row.singleAsMultiple = m_table->item(index, kSingleAsMultiple)->checkState() == Qt::Checked;
    if (!id || !address || !count) {
        if (problem)
            *problem = Words::tr("裝置 ID、位址與數量都要是整數");
        return problem ? std::nullopt : std::optional<PollRow>(row);
    }
    if (problem)
        *problem = RowProblem(row);
    return row;
}

void ModbusRowsTable::ShowUnpolled(int index)
{
    const QScopedValueRollback filling(m_filling, true);
    QString problem;
    Row(index, &problem);
    for (int column = kRequests; column < kRowStatus; ++column)
        m_table->item(index, column)->setText({});
    m_table->item(index, kRowStatus)->setText(problem);
}

void ModbusRowsTable::ShowState(int index, const RowState& state, const QString& refusal)
{
    const QScopedValueRollback filling(m_filling, true);
    const RowCounters& counters = state.counters;
    QStringList status;
    if (counters.requests > 0)
        status << OutcomeText(state.last);
    if (!refusal.isEmpty())
        status << refusal;
    const QStringList cells{QString::number(counters.requests), QString::number(counters.answers),
                            QString::number(counters.timeouts), QString::number(counters.crcErrors),
                            counters.ExceptionsText(),          status.join(Words::tr("；"))};
    for (int column = kRequests; column < kRowColumns; ++column) {
        if (m_table->item(index, column)->text() != cells[column - kRequests])
            m_table->item(index, column)->setText(cells[column - kRequests]);
    }
}

void ModbusRowsTable::SetLocked(bool locked)
{
    if (locked == m_locked)
        return;
    m_locked = locked;
    for (int index = 0; index < m_table->rowCount(); ++index)
        Lock(index);
}

// A locked row's cells are shown as they are, but neither edited nor checked.
void ModbusRowsTable::Lock(int index)
{
    const QScopedValueRollback filling(m_filling, true);
    const Qt::ItemFlags shown = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    for (const int column : {kId, kAddress, kCount})
        m_table->item(index, column)->setFlags(m_locked ? shown : shown | Qt::ItemIsEditable);
    m_table->item(index, kSingleAsMultiple)
        ->setFlags(m_locked ? Qt::ItemIsEnabled : Qt::ItemIsEnabled | Qt::ItemIsUserCheckable);
    for (const int column : {kFunction, kFormat})
        m_table->cellWidget(index, column)->setEnabled(!m_locked);
}

void ModbusRowsTable::CellChanged(int index, int column)
{
    if (!m_filling && column < kRequests)
        emit RowChanged(index);
}

// A list of a row: the row is found where the list now stands.
void ModbusRowsTable::WidgetChanged(QWidget* widget, int column)
{
    for (int index = 0; index < m_table->rowCount(); ++index) {
        if (m_table->cellWidget(index, column) == widget)
            CellChanged(index, column);
    }
}
