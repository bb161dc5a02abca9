#pragma once

#include "modbus/PollRow.h"
#include "modbus/PollTable.h"

#include <QObject>

#include <optional>

class QTableWidget;
class QWidget;

// The Modbus master's rows, a line each: the device, function, address,
// count, format and how a single value is written, which the user edits,
// then the row's counters and status, which the window shows. Locked while
// the window polls, the rows can still be read and scrolled through, but
// not changed.
class ModbusRowsTable : public QObject {
    Q_OBJECT

public:
    enum Column { kId, kFunction, kAddress, kCount, kFormat, kSingleAsMultiple, kRequests, kAnswers, kTimeouts,
                  kCrcErrors, kExceptions, kRowStatus, kRowColumns };

    // The table ("rows") goes into `parent`, which it is a member of.
    explicit ModbusRowsTable(QWidget* parent);

    QTableWidget* Widget() const { return m_table; }
    int Count() const;
    void Add(const PollRow& row);
    void Remove(int index);
    void Clear();
    // Row `index` as its cells say. With `problem`: nothing when it cannot
    // be polled, and why in `problem`; without: whatever of it reads, a cell
    // that does not read leaving the default.
    std::optional<PollRow> Row(int index, QString* problem) const;

    // The row as the user left it: no counters, its status why it cannot be
    // polled (empty when it can).
    void ShowUnpolled(int index);
    // What the poll made of the row, and why an edit of its values was not
    // written (empty: nothing refused).
    void ShowState(int index, const RowState& state, const QString& refusal);
    void SetLocked(bool locked);

signals:
    // The user changed one of row `index`'s own cells.
    void RowChanged(int index);

private:
    void Lock(int index);
    void CellChanged(int index, int column);
    void WidgetChanged(QWidget* widget, int column);

    QTableWidget* m_table;
    bool m_locked = false;
    bool m_filling = false;  // the table itself is changing its cells
};
