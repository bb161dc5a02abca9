#include "app/ModbusValuesTable.h"

#include <QCoreApplication>
#include <QEvent>
#include <QHeaderView>
#include <QScopedValueRollback>
#include <QSignalBlocker>
#include <QStyledItemDelegate>
#include <QTableWidget>

#include <algorithm>
#include <chrono>
#include <cmath>

namespace {

// The texts are the window's.
struct Words {
    Q_DECLARE_TR_FUNCTIONS(CModbusMasterDlg)
};

QString Age(const RowState& state)
{
    if (!state.answeredAt)
        return QStringLiteral("—");
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - *state.answeredAt).count();
    return QStringLiteral("%1 s").arg(seconds, 0, 'f', 1);
}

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

// A value goes to the device only when its edit is confirmed with Enter;
// leaving the edit otherwise drops what was typed.
// It also tells which value is being edited, which the poll leaves alone.
class ModbusValuesTable::Delegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    const QPersistentModelIndex& Editing() const { return m_editing; }

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        m_editing = index;
        return QStyledItemDelegate::createEditor(parent, option, index);
    }
    void destroyEditor(QWidget* editor, const QModelIndex& index) const override
    {
        m_editing = QPersistentModelIndex();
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
    mutable QPersistentModelIndex m_editing;
};

ModbusValuesTable::ModbusValuesTable(QWidget* parent)
    : m_table(new QTableWidget(0, kValueColumns, parent)), m_delegate(new Delegate(m_table))
{
    m_table->setObjectName(QStringLiteral("values"));
    m_table->setHorizontalHeaderLabels({Words::tr("列"), Words::tr("裝置 ID"), Words::tr("位址"), Words::tr("值"),
                                        Words::tr("經過"), Words::tr("繪圖")});
    m_table->verticalHeader()->hide();
    m_table->setItemDelegate(m_delegate);
    m_table->horizontalHeader()->setStretchLastSection(true);
}

void ModbusValuesTable::Show(const QList<PollRow>& rows, const QList<int>& at)
{
    const QSignalBlocker quiet(m_table);
    const QScopedValueRollback showing(m_showing, true);
    m_table->setRowCount(0);
    for (int r = 0; r < rows.size(); ++r) {
        const PollRow& row = rows[r];
        const bool writable = row.function == kReadCoils || row.function == kReadHoldingRegisters;
        for (int i = 0; i < ValueCount(row); ++i) {
            const int line = m_table->rowCount();
            m_table->insertRow(line);
            const QStringList cells{QString::number(at[r] + 1),
                                    QString::number(row.id),
                                    QString::number(ValueAddress(row, i)),
                                    QString(),
                                    QStringLiteral("—"),
                                    QString()};
            for (int column = 0; column < kValueColumns; ++column) {
                auto* item = new QTableWidgetItem(cells[column]);
                item->setFlags(column == kValue && writable
                                   ? Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsEditable
                                   : Qt::ItemIsEnabled | Qt::ItemIsSelectable);
                if (column == kValuePlot) {
                    item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable);
                    item->setCheckState(Qt::Unchecked);
                }
                item->setData(Qt::UserRole, r);
                item->setData(Qt::UserRole + 1, i);
                m_table->setItem(line, column, item);
            }
        }
    }
}

void ModbusValuesTable::Forget(int polled)
{
    const QSignalBlocker quiet(m_table);
    const QScopedValueRollback showing(m_showing, true);
    for (int line = m_table->rowCount() - 1; line >= 0; --line) {
        if (Place(m_table->item(line, kValue)).first == polled)
            m_table->removeRow(line);
    }
}

void ModbusValuesTable::Renumber(int polled, int at)
{
    const QSignalBlocker quiet(m_table);
    const QScopedValueRollback showing(m_showing, true);
    for (int line = 0; line < m_table->rowCount(); ++line) {
        if (Place(m_table->item(line, kValue)).first == polled)
            m_table->item(line, kValueRow)->setText(QString::number(at + 1));
    }
}

void ModbusValuesTable::Clear()
{
    const QSignalBlocker quiet(m_table);
    m_table->setRowCount(0);
}

std::pair<int, int> ModbusValuesTable::Place(const QTableWidgetItem* item)
{
    return {item->data(Qt::UserRole).toInt(), item->data(Qt::UserRole + 1).toInt()};
}

void ModbusValuesTable::ShowValues(const QList<PollRow>& rows, const std::vector<RowState>& states)
{
    const QSignalBlocker quiet(m_table);
    const QScopedValueRollback showing(m_showing, true);
    QList<QStringList> texts;
    for (int r = 0; r < rows.size(); ++r)
        texts << RowValueTexts(rows[r], states[std::size_t(r)].values);
    for (int line = 0; line < m_table->rowCount(); ++line) {
        QTableWidgetItem* value = m_table->item(line, kValue);
        const auto [r, index] = Place(value);
        // A value being edited keeps what is typed.
        if (m_delegate->Editing() != m_table->indexFromItem(value) && value->text() != texts[r].value(index))
            value->setText(texts[r].value(index));
    }
    ShowAges(states);
}

void ModbusValuesTable::ShowAges(const std::vector<RowState>& states)
{
    const QSignalBlocker quiet(m_table);
    for (int line = 0; line < m_table->rowCount(); ++line) {
        const std::size_t r = std::size_t(Place(m_table->item(line, kValueAge)).first);
        if (r < states.size())
            m_table->item(line, kValueAge)->setText(Age(states[r]));
    }
}

void ModbusValuesTable::ShowHeld(QTableWidgetItem* item, const PollRow& row, const RowState& state)
{
    const QSignalBlocker quiet(m_table);
    item->setText(RowValueTexts(row, state.values).value(Place(item).second));
}

QList<QList<LineValue>> ModbusValuesTable::Marked(const QList<PollRow>& rows, const std::vector<RowState>& states) const
{
    QList<QList<LineValue>> marked(rows.size());
    for (int line = 0; line < m_table->rowCount(); ++line) {
        const QTableWidgetItem* plot = m_table->item(line, kValuePlot);
        if (plot->checkState() != Qt::Checked)
            continue;
        const auto [r, index] = Place(plot);
        const PollRow& row = rows[r];
        const QString text = RowValueTexts(row, states[std::size_t(r)].values).value(index);
        if (const std::optional<double> value = PlotNumber(row.format, text))
            marked[r] << LineValue{PlotName(row, ValueAddress(row, index)), *value};
    }
    return marked;
}
