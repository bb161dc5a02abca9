#pragma once

#include "core/ValueLine.h"
#include "modbus/PollSetup.h"
#include "modbus/PollWorker.h"

#include <QDialog>
#include <QPersistentModelIndex>
#include <QTimer>

#include <chrono>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QProgressBar;
class QPushButton;
class QTableWidget;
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
    // The columns of the rows table.
    enum RowColumn { kId, kFunction, kAddress, kCount, kFormat, kSingleAsMultiple, kRequests, kAnswers, kTimeouts,
                     kCrcErrors, kExceptions, kRowStatus, kRowColumns };
    // The columns of the values table.
    enum ValueColumn { kValueRow, kValueId, kValueAddress, kValue, kValueAge, kValuePlot, kValueColumns };

    explicit CModbusMasterDlg(QWidget* parent = nullptr);
    ~CModbusMasterDlg() override;

    bool Connected() const { return m_connected; }
    bool Polling() const { return m_polling; }
    bool Scanning() const { return m_scanning; }

    // What the window holds now, as it is kept and saved.
    PollSetup Setup() const;
    void ShowSetup(const PollSetup& setup);

signals:
    // The values marked for the plot of one row's new answer, and when
    // (wall-clock milliseconds since the epoch) the answer came.
    void ValuesSampled(const QList<LineValue>& values, qint64 msecs);

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void Build();
    void ListPorts();
    void AddRow(const PollRow& row);
    std::optional<PollRow> RowAt(int index, QString* problem) const;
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
    void EnableControls();

    // The setup kept in the program's settings, as a saved setup file: the
    // defaults (one row) when none was, or when it does not read back, which
    // `warning` then says.
    static PollSetup KeptSetup(QString* warning);
    void KeepSetup() const;

    void Refresh();
    void TakeEvent(const PollWorker::Event& event);
    void ShowStates();
    void SendToPlot(const std::vector<RowState>& states, const QList<QStringList>& texts);

    PollWorker m_worker;
    QTimer m_refresh;
    bool m_connected = false;
    bool m_connecting = false;
    bool m_polling = false;
    bool m_scanning = false;
    bool m_showing = false;  // the window itself is changing the values table
    QPersistentModelIndex m_editing;  // the value whose edit is open
    QString m_logPath;
    // The rows the poll reads, each with its place in the rows table.
    QList<PollRow> m_polled;
    QList<int> m_polledAt;
    // The answer of each polled row last sent to the plot.
    std::vector<std::optional<std::chrono::steady_clock::time_point>> m_sampledAt;
    // Why the last edit of each polled row's values was not written; shown
    // on the row until an edit of it is.
    QStringList m_refusals;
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
    QTableWidget* m_rows;
    QPushButton* m_addRow;
    QPushButton* m_removeRow;
    QLineEdit* m_period;
    QPushButton* m_poll;
    QTableWidget* m_values;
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
