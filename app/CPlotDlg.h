#pragma once

#include "core/LevelTrigger.h"
#include "core/SampleRecord.h"
#include "core/ValueLine.h"
#include "core/ValueStreamReader.h"

#include <QDialog>
#include <QSet>
#include <QTimer>

#include <optional>

class CModbusMasterDlg;
class QCPItemStraightLine;
class QCheckBox;
class QComboBox;
class QCustomPlot;
class QLabel;
class QLineEdit;
class QListWidget;
class QListWidgetItem;
class QPushButton;
class ReceivedBytes;

// The live plot: the values of the terminal's stream (lines such as
// "pos:1234,vel:56,cur:7" or "12 34 56") and of the Modbus master's polled
// values marked for it, against time in seconds. It keeps a record of the
// newest million rows and more, and draws at most two points a pixel column
// of it, however long it is. Pause stops the view, not the record; the wheel
// zooms the time (with Shift the values), the mouse drags, the cursor reads
// out every series at the time under the pointer; a trigger freezes the
// range around a crossing of a level. The record, or the range shown, goes
// to a CSV file, the plot to a PNG. Controls are named for the tests
// ("plot", "pause", "series", "exportAll", ...).
class CPlotDlg : public QDialog {
    Q_OBJECT

public:
    // How often a frame is drawn while the window is shown.
    static constexpr int kFramePeriodMs = 30;

    explicit CPlotDlg(ReceivedBytes& received, QWidget* parent = nullptr,
                      qint64 capacity = SampleRecord::kDefaultCapacity);
    ~CPlotDlg() override;

    // The master's values marked for the plot come here.
    void Follow(CModbusMasterDlg* master);

    const SampleRecord& Record() const { return m_record; }
    bool Paused() const { return m_paused; }
    void SetPaused(bool paused);
    // The time range shown, in seconds of the record.
    std::pair<double, double> ShownRange() const;
    void ShowRange(double from, double to);
    // Puts the cursor at a time of the record, as the pointer does.
    void SetCursorTime(double seconds);
    // Frames drawn since the window was made.
    qint64 Frames() const { return m_frames; }
    // Takes what the stream brought and draws a frame, as the frame timer does.
    void Frame();

public slots:
    // One row of values that came at `msecs` (wall-clock, since the epoch).
    void TakeValues(const QList<LineValue>& values, qint64 msecs);

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void Build();
    QWidget* BuildTriggerRow();
    // The width followed and the trigger as the user last set them, kept in
    // the program's settings whenever they change.
    void RestoreSettings();
    void TakeStream();
    void AddSeries(int series);
    void Draw();
    // Whether a paused view has anything new to draw.
    bool Stale() const;
    double Now() const;
    void ShowCursor();
    void ShowStatus();

    void OnClear();
    void OnArm();
    void OnExport(bool shownOnly);
    void OnExportPng();
    void OnWheel(QWheelEvent* event);
    void OnPress();

    ReceivedBytes& m_received;
    qint64 m_position = 0;  // the next received byte to read
    ValueStreamReader m_reader;
    SampleRecord m_record;
    LevelTrigger m_trigger;
    QTimer m_frameTimer;
    qint64 m_frames = 0;
    // What the last frame drew: the rows the record held, the range, the width.
    qint64 m_drawnEnd = -1;
    std::pair<double, double> m_drawnRange;
    int m_drawnWidth = 0;
    bool m_redraw = true;  // a series shown or hidden, the record cleared
    bool m_paused = false;
    double m_span = 10;  // seconds shown while the view follows
    std::optional<double> m_cursor;
    QSet<QString> m_refused;  // names past the most series, said once (the first of them)
    QString m_message;

    QCustomPlot* m_plot;
    QCPItemStraightLine* m_cursorLine;
    QPushButton* m_pause;
    QLineEdit* m_spanEdit;
    QCheckBox* m_autoX;
    QCheckBox* m_autoY;
    QListWidget* m_series;
    QLabel* m_cursorText;
    QLabel* m_status;
    QComboBox* m_triggerSeries;
    QLineEdit* m_triggerLevel;
    QComboBox* m_triggerEdge;
    QPushButton* m_arm;
    QLabel* m_triggerStatus;
};
