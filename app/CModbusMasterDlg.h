#pragma once

#include "app/ModbusRowsTable.h"
#include "app/ModbusValuesTable.h"
#include "core/ValueLine.h"
#include "modbus/PollSetup.h"
#include "modbus/PollWorker.h"

#include <QDialog>
#include <QTimer>

#include <chrono>
#include <memory>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QGroupBox;
class QLayout;
class QProgressBar;
class QPushButton;
class QTableWidgetItem;

// The Modbus master: a connection (a port of the port map, or a Modbus TCP
// gateway), a table of rows polled at a period with each row's counters and
// each value's age, writes of coils and holding registers edited in the
// values (Enter sends them), a bus scan and a log of the poll. The requests
// run on a PollWorker; a timer takes what became of them into the window.
// Controls are named for the tests ("connect", "rows", "values", ...).
class CModbusMasterDlg : public QDialog {
    Q_OBJECT

public:
    // The columns of the rows table and of the values table.
    using enum ModbusRowsTable::Column;
    using enum ModbusValuesTable::Column;

    explicit CModbusMasterDlg(QWidget* parent = nullptr);
    ~CModbusMasterDlg() override;

    bool Connected() const { return m_connected; }
    bool Polling() const { return m_polling; }
    bool Scanning() const { return m_scanning; }

    // What the window holds now, as it is kept and saved.
    PollSetup Setup() const;
    void ShowSetup(const PollSetup& setup);
    // Lists the ports of the port map again, as "重整" does.
    void ListPorts();

signals:
    // The values marked for the plot of one row's new answer, and when
    // (wall-clock milliseconds since the epoch) the answer came.
    void ValuesSampled(const QList<LineValue>& values, qint64 msecs);

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    // The window's parts, each built in ModbusMasterLayout.cpp.
    void Build();
    QGroupBox* BuildConnection();
    QLayout* BuildRowButtons();
    QGroupBox* BuildScan();
    ModbusLink Link() const;
    void ShowKind();

    void OnConnect();
    void OnPoll();
    void StartPoll();
    void StopPoll();
    void OnScan();
    void OnLog();
    void OnSave();
    void OnLoad();
    void OnValueEdited(QTableWidgetItem* item);
    // Why an edit was not written, said on the row and below the values.
    void Refuse(int polled, const QString& why);
    // A row the user changed or removed after a poll no longer has the
    // values or the state of the row that was polled.
    void OnRowChanged(int index);
    void OnRemoveRow();
    void ForgetPolled(int polled);
    void EnableControls();

    // The setup kept in the program's settings, as a saved setup file: the
    // defaults (one row) when none was, or when it does not read back, which
    // `warning` then says.
    static PollSetup KeptSetup(QString* warning);
    void KeepSetup() const;

    void Refresh();
    void TakeEvent(const PollWorker::Event& event);
    void ShowConnected(const PollWorker::Event& event);
    void ShowWritten(const PollWorker::Event& event);
    void ShowScanEnded(const BusScan::Found& found);
    void ShowLogFailed(const QString& why);
    void ShowStates();
    void SendToPlot();

    PollWorker m_worker;
    QTimer m_refresh;
    bool m_connected = false;
    bool m_connecting = false;
    bool m_polling = false;
    bool m_scanning = false;
    // The file the next poll logs to; none once a log of it failed, which
    // the log's label keeps saying.
    QString m_logPath;
    // The rows the last poll read, each with its place in the rows table
    // (-1 once the row there was changed or removed), and their states as
    // the window last took them.
    QList<PollRow> m_polled;
    QList<int> m_polledAt;
    std::vector<RowState> m_states;
    // The answer of each polled row last sent to the plot.
    std::vector<std::optional<std::chrono::steady_clock::time_point>> m_sampledAt;
    // Why the last edit of each polled row's values was not written; shown
    // on the row until an edit of it is.
    QStringList m_refusals;
    // Why the last edit was not written, when it was not: said after the
    // outcome of a write asked for before it.
    QString m_lastRefusal;
    int m_connectsAsked = 0;  // connects whose outcome has not come back

    QComboBox* m_kind;
    QComboBox* m_port;
    QComboBox* m_baud;
    QComboBox* m_parity;
    QComboBox* m_dataBits;
    QComboBox* m_stopBits;
    QLineEdit* m_host;
    QLineEdit* m_tcpPort;
    QLineEdit* m_responseMs;
    QPushButton* m_connect;
    QLabel* m_status;
    std::unique_ptr<ModbusRowsTable> m_rows;
    std::unique_ptr<ModbusValuesTable> m_values;
    QPushButton* m_addRow;
    QPushButton* m_removeRow;
    QLineEdit* m_period;
    QPushButton* m_poll;
    QLabel* m_writeStatus;
    QLineEdit* m_scanFrom;
    QLineEdit* m_scanTo;
    QLineEdit* m_scanLimit;
    QPushButton* m_scan;
    QProgressBar* m_scanProgress;
    QListWidget* m_found;
    QPushButton* m_log;
    QLabel* m_logStatus;
    QPushButton* m_save;
    QPushButton* m_load;
};
