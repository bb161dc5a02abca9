#pragma once

#include "core/ValueLine.h"
#include "modbus/PollRow.h"
#include "modbus/PollTable.h"

#include <QList>

#include <vector>

class QTableWidget;
class QTableWidgetItem;
class QWidget;

// The values of the rows a poll read: a line for each value, with its row,
// device, address, the value, how long ago it was answered and whether it
// goes to the plot. Each line belongs to one polled row (its place in the
// poll's rows) and one of that row's values; a row that changed after the
// poll takes its lines along. Coils and holding registers can be edited;
// an edit goes on only when confirmed with Enter, and the value being
// edited keeps what is typed while new answers come.
class ModbusValuesTable {
public:
    enum Column { kValueRow, kValueId, kValueAddress, kValue, kValueAge, kValuePlot, kValueColumns };

    // The table ("values") goes into `parent`.
    explicit ModbusValuesTable(QWidget* parent);

    QTableWidget* Widget() const { return m_table; }
    // Lines for the values of `rows`, row r read from the rows table's line
    // `at[r]`, none answered yet.
    void Show(const QList<PollRow>& rows, const QList<int>& at);
    // The lines of polled row `polled` go.
    void Forget(int polled);
    // Polled row `polled` now stands on the rows table's line `at`.
    void Renumber(int polled, int at);
    void Clear();
    // The polled row and which of its values a line's item stands for.
    static std::pair<int, int> Place(const QTableWidgetItem* item);
    // Whether the table is being changed by the window, not the user.
    bool Showing() const { return m_showing; }

    // Each line's value (but the one being edited) and age, from `states`,
    // polled row r's in states[r].
    void ShowValues(const QList<PollRow>& rows, const std::vector<RowState>& states);
    void ShowAges(const std::vector<RowState>& states);
    // What an edit of `item` leaves shown: the device's value.
    void ShowHeld(QTableWidgetItem* item, const PollRow& row, const RowState& state);
    // The values of polled row r marked for the plot, as they stand in
    // `states`, for each polled row.
    QList<QList<LineValue>> Marked(const QList<PollRow>& rows, const std::vector<RowState>& states) const;

private:
    class Delegate;

    QTableWidget* m_table;
    Delegate* m_delegate;  // the table's
    bool m_showing = false;
};
