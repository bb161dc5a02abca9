/*
 * Plots named values against time in a window beside the main one, fed from two sides: the
 * terminal's received bytes, which a timer reads and parses frame by frame, and the samples a
 * Modbus window signals. Both meet in TakeValues, which appends a row to a ring of samples, adds a
 * graph for a name not seen before and offers the row to the level trigger. Frame then moves the
 * time axis unless paused and draws when the picture would change. A series has one index
 * throughout: in the record, the plot's graphs, the list of check boxes and the trigger's combo
 * box, so these are filled in step and cleared together. Pausing holds the view still while
 * samples go on being recorded.
 */
#include "app/CPlotDlg.h"

#include "app/CModbusMasterDlg.h"
#include "app/ProgramSettings.h"
#include "core/FileReplacing.h"
#include "core/PlotDecimation.h"
#include "core/RecordCsv.h"
#include "core/Session.h"
#include "platform/Shell.h"
#include "serial/ReceivedBytes.h"

#include <qcustomplot.h>

#include <QBuffer>
#include <QCheckBox>
#include <QComboBox>
#include <QDateTime>
#include <QDoubleValidator>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

#include <cmath>

namespace {

// Marked for translation here and translated by tr() at use; the context named must stay the
// class's own name, or tr() would not find the text.
const char* const kCsvFilter = QT_TRANSLATE_NOOP("CPlotDlg", "CSV 檔 (*.csv)|*.csv||");
const char* const kPngFilter = QT_TRANSLATE_NOOP("CPlotDlg", "PNG 圖檔 (*.png)|*.png||");

// The plot's settings kept between runs: the width followed, the trigger's
// level and edge.
const QString kSpanKey = QStringLiteral("plot/span");
const QString kTriggerLevelKey = QStringLiteral("plot/triggerLevel");
const QString kTriggerEdgeKey = QStringLiteral("plot/triggerEdge");
// In seconds, so one day. It bounds both what the span box accepts and what is restored from the
// settings.
constexpr double kLongestSpan = 86400;
// Applied to the kept text when it is restored; a longer one is ignored and the box stays at "0".
constexpr qsizetype kLongestLevelText = 64;
// The names refused are remembered so as to be said once; a stream of ever
// new names makes them no more than this.
constexpr qsizetype kMostRefusedNames = 256;
// The most of the terminal's stream a frame takes: 8 MB a second, far more
// than a serial line brings, while the samples of one frame stay a few
// megabytes; of a faster stream the plot takes what the terminal still
// holds when it comes to it.
constexpr qint64 kStreamBytesAFrame = 256 << 10;

// Sixteen colours told apart on a white plot, one for each series.
constexpr QRgb kColours[SampleRecord::kMostSeries] = {
    0x1f77b4, 0xd62728, 0x2ca02c, 0xff7f0e, 0x9467bd, 0x8c564b, 0xe377c2, 0x7f7f7f,
    0xbcbd22, 0x17becf, 0x000080, 0x800000, 0x008000, 0xb8860b, 0x4b0082, 0x000000,
};

// Gives the widget its object name and hands the same pointer back, so that creating, naming and
// storing it fit in one expression.
template <typename Widget>
Widget* Named(Widget* widget, const char* name)
{
    widget->setObjectName(QString::fromLatin1(name));
    return widget;
}

// Ten significant digits without trailing zeros: 0.5 gives "0.5", and 10000000000, which has
// eleven digits, gives "1e+10".
QString Number(double value)
{
    return QString::number(value, 'g', 10);
}

// The arrivals of the bytes from `offset` on, at their offsets from there:
// the first at 0, with the time of the run it falls in (`msecs` when none).
std::vector<ReceivedBytes::Arrival> ArrivalsFrom(const std::vector<ReceivedBytes::Arrival>& arrivals, qint64 offset,
                                                 qint64 msecs)
{
    // Relies on the arrivals being in ascending order, since the last one at or before `offset`
    // wins. With runs at 0, 10 and 20 and an offset of 12, the result is 0 with the time of the
    // run at 10, then 8 with the time of the run at 20.
    std::vector<ReceivedBytes::Arrival> from{{0, msecs}};
    for (const ReceivedBytes::Arrival& arrival : arrivals) {
        if (arrival.at <= offset)
            from.front().msecs = arrival.msecs;
        else
            from.push_back({arrival.at - offset, arrival.msecs});
    }
    return from;
}

}  // namespace

// Build comes before RestoreSettings, which writes into the edit boxes and the combo box Build
// makes. The timer is only connected here; showEvent starts it.
CPlotDlg::CPlotDlg(ReceivedBytes& received, QWidget* parent, qint64 capacity)
    : QDialog(parent), m_received(received), m_record(capacity)
{
    setObjectName(QStringLiteral("plotWindow"));
    setWindowTitle(tr("即時圖表"));
    // Beside the main window, which stays usable while it is open.
    setWindowFlag(Qt::Window);
    setModal(false);
    Build();
    RestoreSettings();
    resize(960, 600);
    m_frameTimer.setTimerType(Qt::PreciseTimer);
    connect(&m_frameTimer, &QTimer::timeout, this, &CPlotDlg::Frame);
}

// Keeps a pointer into the session, which must therefore outlive this window. TakeStream uses it
// to learn where in the stream the program asked for parameters.
CPlotDlg::CPlotDlg(Session& session, QWidget* parent) : CPlotDlg(session.Received(), parent)
{
    m_asked = &session.BlocksAsked();
}

CPlotDlg::~CPlotDlg() = default;

// The plot is made first because the handlers connected further down use it, and ShowStatus comes
// last because it writes to the status label.
void CPlotDlg::Build()
{
    m_plot = Named(new QCustomPlot(this), "plot");
    m_plot->setInteractions(QCP::iRangeDrag | QCP::iRangeZoom);
    m_plot->axisRect()->setRangeDrag(Qt::Horizontal | Qt::Vertical);
    // The wheel zooms time to begin with; OnWheel switches the direction at each turn of the
    // wheel.
    m_plot->axisRect()->setRangeZoom(Qt::Horizontal);
    m_plot->xAxis->setLabel(tr("時間（秒）"));
    m_plot->legend->setVisible(true);
    m_plot->setNotAntialiasedElements(QCP::aeAll);
    m_plot->setMinimumSize(320, 200);
    // The plot owns the item. It stays hidden until the mouse first moves over the plot and
    // SetCursorTime gives it a place.
    m_cursorLine = new QCPItemStraightLine(m_plot);
    m_cursorLine->setPen(QPen(Qt::gray, 1, Qt::DashLine));
    m_cursorLine->setVisible(false);
    connect(m_plot, &QCustomPlot::mouseMove, this, [this](QMouseEvent* event) {
        SetCursorTime(m_plot->xAxis->pixelToCoord(event->position().x()));
    });
    // QCustomPlot emits this signal before it hands the wheel event to the axis rect, so the zoom
    // direction OnWheel sets already holds for the same turn of the wheel.
    connect(m_plot, &QCustomPlot::mouseWheel, this, &CPlotDlg::OnWheel);
    connect(m_plot, &QCustomPlot::mousePress, this, [this](QMouseEvent* event) {
        if (event->button() == Qt::LeftButton)
            OnPress();
    });
    QLayout* top = BuildTopRow();

    m_series = Named(new QListWidget(this), "series");
    m_series->setMaximumWidth(180);
    // The item's row is the graph's index, which holds because AddSeries appends to both and
    // OnClear empties both. Draw gives a hidden graph no new data, so m_redraw is set to have the
    // next frame fill it again, even while paused.
    connect(m_series, &QListWidget::itemChanged, this, [this](QListWidgetItem* item) {
        QCPGraph* graph = m_plot->graph(m_series->row(item));
        const bool shown = item->checkState() == Qt::Checked;
        graph->setVisible(shown);
        if (shown)
            graph->addToLegend();
        else
            graph->removeFromLegend();
        m_redraw = true;
    });
    auto* middle = new QHBoxLayout;
    middle->addWidget(m_plot, 1);
    middle->addWidget(m_series);

    m_cursorText = Named(new QLabel(tr("游標：把滑鼠移到圖上"), this), "cursor");
    m_cursorText->setTextInteractionFlags(Qt::TextSelectableByMouse);
    m_status = Named(new QLabel(this), "status");

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addLayout(middle, 1);
    layout->addWidget(BuildTriggerRow());
    layout->addWidget(m_cursorText);
    layout->addWidget(m_status);
    ShowStatus();
}

QLayout* CPlotDlg::BuildTopRow()
{
    m_pause = Named(new QPushButton(tr("暫停"), this), "pause");
    m_pause->setCheckable(true);
    connect(m_pause, &QPushButton::toggled, this, &CPlotDlg::SetPaused);
    auto* clear = Named(new QPushButton(tr("清除"), this), "clear");
    connect(clear, &QPushButton::clicked, this, &CPlotDlg::OnClear);
    m_spanEdit = Named(new QLineEdit(Number(m_span), this), "span");
    m_spanEdit->setValidator(new QDoubleValidator(0.01, kLongestSpan, 3, m_spanEdit));
    m_spanEdit->setMaximumWidth(80);
    connect(m_spanEdit, &QLineEdit::editingFinished, this, [this] {
        bool ok = false;
        const double span = m_spanEdit->text().toDouble(&ok);
        if (ok && span > 0)
            m_span = span;
        m_spanEdit->setText(Number(m_span));
        ProgramSettings().SetValue(kSpanKey, m_span);
    });
    // Needs no handler: Frame reads the box whenever the plot is not paused, so a change made
    // during a pause shows once it resumes.
    m_autoX = Named(new QCheckBox(tr("時間：全部"), this), "autoX");
    m_autoY = Named(new QCheckBox(tr("值：自動"), this), "autoY");
    m_autoY->setChecked(true);
    connect(m_autoY, &QCheckBox::toggled, this, [this] { m_redraw = true; });
    auto* exportAll = Named(new QPushButton(tr("匯出全部 CSV…"), this), "exportAll");
    auto* exportShown = Named(new QPushButton(tr("匯出顯示範圍 CSV…"), this), "exportShown");
    auto* exportPng = Named(new QPushButton(tr("匯出 PNG…"), this), "exportPng");
    connect(exportAll, &QPushButton::clicked, this, [this] { OnExport(false); });
    connect(exportShown, &QPushButton::clicked, this, [this] { OnExport(true); });
    connect(exportPng, &QPushButton::clicked, this, &CPlotDlg::OnExportPng);

    auto* top = new QHBoxLayout;
    top->addWidget(m_pause);
    top->addWidget(clear);
    top->addWidget(new QLabel(tr("顯示（秒）"), this));
    top->addWidget(m_spanEdit);
    top->addWidget(m_autoX);
    top->addWidget(m_autoY);
    top->addStretch();
    top->addWidget(exportAll);
    top->addWidget(exportShown);
    top->addWidget(exportPng);

    return top;
}

QWidget* CPlotDlg::BuildTriggerRow()
{
    auto* row = new QWidget(this);
    m_triggerSeries = Named(new QComboBox(row), "triggerSeries");
    m_triggerSeries->setMinimumContentsLength(8);
    m_triggerLevel = Named(new QLineEdit(QStringLiteral("0"), row), "triggerLevel");
    m_triggerLevel->setMaximumWidth(100);
    m_triggerEdge = Named(new QComboBox(row), "triggerEdge");
    // The order matters: OnArm takes index 0 as rising, and the index itself is what the settings
    // keep, so swapping the entries would turn the meaning of a kept setting round.
    m_triggerEdge->addItems({tr("上升"), tr("下降")});
    // Kept as typed, even when it is no number; OnArm is where it is parsed and refused.
    connect(m_triggerLevel, &QLineEdit::editingFinished, this,
            [this] { ProgramSettings().SetValue(kTriggerLevelKey, m_triggerLevel->text()); });
    // `activated` fires for the user's choice and not for setCurrentIndex, so RestoreSettings does
    // not write back what it has just read.
    connect(m_triggerEdge, &QComboBox::activated, this,
            [this](int index) { ProgramSettings().SetValue(kTriggerEdgeKey, index); });
    m_arm = Named(new QPushButton(tr("準備觸發"), row), "arm");
    connect(m_arm, &QPushButton::clicked, this, &CPlotDlg::OnArm);
    m_triggerStatus = Named(new QLabel(tr("觸發未準備"), row), "triggerStatus");
    auto* line = new QHBoxLayout(row);
    line->setContentsMargins(0, 0, 0, 0);
    line->addWidget(new QLabel(tr("觸發："), row));
    line->addWidget(m_triggerSeries);
    line->addWidget(new QLabel(tr("越過"), row));
    line->addWidget(m_triggerLevel);
    line->addWidget(m_triggerEdge);
    line->addWidget(m_arm);
    line->addWidget(m_triggerStatus, 1);
    return row;
}

// A kept value out of its range, or of another kind, leaves the default.
void CPlotDlg::RestoreSettings()
{
    const ProgramSettings settings;
    bool ok = false;
    const double span = settings.Value(kSpanKey).toDouble(&ok);
    // A kept NaN fails both comparisons and so leaves the default too.
    if (ok && span >= 0.01 && span <= kLongestSpan) {
        m_span = span;
        m_spanEdit->setText(Number(m_span));
    }
    const QString level = settings.Value(kTriggerLevelKey).toString();
    if (!level.isEmpty() && level.size() <= kLongestLevelText)
        m_triggerLevel->setText(level);
    const int edge = settings.Value(kTriggerEdgeKey).toInt(&ok);
    if (ok && edge >= 0 && edge < m_triggerEdge->count())
        m_triggerEdge->setCurrentIndex(edge);
}

void CPlotDlg::Follow(CModbusMasterDlg* master)
{
    // The unique connection makes a second call with the same window harmless; without it each
    // sample would be recorded twice.
    connect(master, &CModbusMasterDlg::ValuesSampled, this, &CPlotDlg::TakeValues, Qt::UniqueConnection);
}

// The view starts with what comes from now on; what the terminal received
// before, or while the window was closed, is not plotted.
void CPlotDlg::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // The reader is reset along with the position, or the start of a line left from before the
    // window was hidden would be joined to the first new bytes.
    m_position = m_received.End();
    m_reader.Reset();
    m_frameTimer.start(kFramePeriodMs);
}

void CPlotDlg::hideEvent(QHideEvent* event)
{
    // Stops reading the terminal's stream and drawing. The connection made by Follow stays, so
    // values sampled there still enter the record while the window is hidden.
    m_frameTimer.stop();
    QDialog::hideEvent(event);
}

void CPlotDlg::Frame()
{
    // Taken while paused as well, so that a pause leaves no gap in the record.
    TakeStream();
    if (!m_paused) {
        const double now = Now();
        // The upper end is at least 0.001 so that the range has a width even when there is no
        // sample yet, or the first has only just come.
        if (m_autoX->isChecked())
            m_plot->xAxis->setRange(m_record.Empty() ? 0 : m_record.Time(m_record.Begin()), std::max(now, 0.001));
        else
            m_plot->xAxis->setRange(now - m_span, now);
    }
    // While paused a frame usually costs no more than the sample count in the status line; the
    // plot is drawn again when Stale finds a difference.
    if (!m_paused || Stale())
        Draw();
    else
        ShowStatus();
}

// Rows that came after the range shown change nothing in it; rows that left
// the ring from inside it do.
bool CPlotDlg::Stale() const
{
    const auto [from, to] = ShownRange();
    if (m_redraw || std::pair(from, to) != m_drawnRange || m_plot->axisRect()->width() != m_drawnWidth)
        return true;
    if (m_record.End() == m_drawnEnd)
        return false;
    // m_drawnEnd is the first row not yet drawn. It is compared with Begin() before its time is
    // read, as it may have left the ring. With a view of 10 to 15 s and m_drawnEnd still held, a
    // row there at 12 s calls for drawing; one at 16 s does not, as long as the oldest row held is
    // no later than 10 s.
    return m_drawnEnd < m_record.Begin() || m_drawnEnd < 0 || m_record.Time(m_drawnEnd) <= to ||
           from < m_record.Time(m_record.Begin());
}

// The received bytes are read by position: bytes dropped from the front
// before they were read, or the buffer emptied, lose the line begun. Where
// the program asked for the drive's parameters, the reader is told that
// the block which answers is no values.
void CPlotDlg::TakeStream()
{
    const qint64 begin = m_received.Begin();
    const qint64 end = m_received.End();
    // With bytes held from 1000 on and a position of 800, the bytes between are gone: reading
    // resumes at 1000 with a fresh reader. A position beyond the end is what an emptied buffer
    // leaves.
    if (m_position < begin || m_position > end) {
        m_reader.Reset();
        m_position = begin;
    }
    if (m_position == end)
        return;
    std::vector<ReceivedBytes::Arrival> arrivals;
    const QByteArray bytes = m_received.Copy(m_position, m_position + kStreamBytesAFrame, &arrivals);
    const qint64 from = m_position;
    // Moves by what was really copied, which may be less than the limit; what lies beyond the
    // limit waits for the next frame.
    m_position += bytes.size();
    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    std::vector<ValueStreamReader::Sample> samples;
    qint64 taken = 0;
    for (const qint64 asked : m_asked ? m_asked->Between(from, m_position) : std::vector<qint64>()) {
        // The bytes before each request are parsed first, then the reader is told to skip the
        // block. Starting from 1000 with a request at 1040, bytes 0 to 39 are taken, SkipBlock is
        // called, and parsing goes on at 40. The maximum keeps a slice from getting a negative
        // length.
        const qint64 at = std::max(asked - from, taken);
        m_reader.Take(QByteArrayView(bytes).sliced(taken, at - taken), ArrivalsFrom(arrivals, taken, now), now,
                      &samples);
        taken = at;
        m_reader.SkipBlock();
    }
    m_reader.Take(QByteArrayView(bytes).sliced(taken), ArrivalsFrom(arrivals, taken, now), now, &samples);
    for (const ValueStreamReader::Sample& sample : samples)
        TakeValues(sample.values, sample.msecs);
}

// The common entry for both sources. Values of refused names are left out while the rest of the
// sample is still recorded; a sample with none left adds no row.
void CPlotDlg::TakeValues(const QList<LineValue>& values, qint64 msecs)
{
    std::vector<std::pair<int, double>> row;
    row.reserve(std::size_t(values.size()));
    for (const LineValue& value : values) {
        const int series = m_record.Series(value.name);
        if (series < 0) {
            // Once the set is full, further new names are skipped without a message.
            if (!m_refused.contains(value.name) && m_refused.size() < kMostRefusedNames) {
                m_refused.insert(value.name);
                m_message = tr("最多 %1 個數列：略過 %2").arg(SampleRecord::kMostSeries).arg(value.name);
            }
            continue;
        }
        // Adds a single graph, so it counts on the record handing out new indices one after
        // another from 0.
        if (series >= m_plot->graphCount())
            AddSeries(series);
        row.push_back({series, value.value});
    }
    if (row.empty())
        return;
    // Appended before the trigger is asked, because the trigger is given the time of the newest
    // row, End() - 1.
    m_record.Append(msecs, row);
    if (!m_trigger.Armed())
        return;
    for (const auto& [series, value] : row) {
        if (series != m_trigger.Series())
            continue;
        if (const std::optional<double> at = m_trigger.Take(m_record.Time(m_record.End() - 1), value)) {
            // The crossing a quarter of the way in, the width the view had.
            const auto [from, to] = ShownRange();
            const double width = to > from ? to - from : m_span;
            // The pause keeps Frame from moving the range on. For a crossing at 20 s in a view 10
            // s wide, 17.5 to 27.5 s is shown; the part after the crossing fills as samples keep
            // coming, since Stale sees them fall inside the range.
            SetPaused(true);
            ShowRange(*at - width / 4, *at + width * 3 / 4);
            m_triggerStatus->setText(tr("已觸發：%1 於 %2 s").arg(m_record.Names()[series], Number(*at)));
        }
    }
}

// Appends to the graphs, the list and the combo box in the same order, which keeps their indices
// equal to `series`. The first entry put into the empty combo box becomes its current one, so the
// trigger then has a series chosen.
void CPlotDlg::AddSeries(int series)
{
    const QString name = m_record.Names()[series];
    const QColor colour = QColor::fromRgb(kColours[series]);
    QCPGraph* graph = m_plot->addGraph();
    graph->setName(name);
    graph->setPen(QPen(colour, 1));
    graph->setAdaptiveSampling(false);  // the record's columns are drawn already
    QPixmap swatch(12, 12);
    swatch.fill(colour);
    auto* item = new QListWidgetItem(QIcon(swatch), name);
    item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable);
    item->setCheckState(Qt::Checked);
    // Keeps the itemChanged handler from running while the item is being added.
    const QSignalBlocker quiet(m_series);
    m_series->addItem(item);
    m_triggerSeries->addItem(name);
}

void CPlotDlg::Draw()
{
    const QCPRange range = m_plot->xAxis->range();
    // Reduces the rows in range to columns of the plot's width in pixels, so the drawing cost
    // follows the width and not the number of samples. A plot without width counts as one column.
    const PlotColumns columns(m_record, range.lower, range.upper, std::max(1, m_plot->axisRect()->width()));
    const qint64 from = m_record.FirstAtOrAfter(range.lower);
    // The row positions are half open, so the bound is looked up just above the upper end to
    // include a row exactly on it: with rows at 4.9, 5.0 and 5.1 s and an upper end of 5.0, `to`
    // is the row at 5.1.
    const qint64 to = m_record.FirstAtOrAfter(std::nextafter(range.upper, HUGE_VAL));
    SampleRecord::Extent shown;
    QVector<double> keys;
    QVector<double> values;
    for (int series = 0; series < m_plot->graphCount(); ++series) {
        QCPGraph* graph = m_plot->graph(series);
        if (!graph->visible())
            continue;
        columns.Points(series, &keys, &values);
        // `true` says the keys are already in ascending order, which spares the graph a sort.
        graph->setData(keys, values, true);
        shown.Take(m_record.Range(series, from, to));
    }
    // The value range follows the visible series and the rows in view; with no value there, the
    // axis stays as it was.
    if (m_autoY->isChecked() && !shown.Empty()) {
        const auto [lower, upper] = PlotValueRange(shown.least, shown.greatest);
        m_plot->yAxis->setRange(lower, upper);
    }
    ShowCursor();
    ShowStatus();
    m_plot->replot();
    ++m_frames;
    // What Stale compares against at the next frame.
    m_drawnEnd = m_record.End();
    m_drawnRange = {range.lower, range.upper};
    m_drawnWidth = m_plot->axisRect()->width();
    m_redraw = false;
}

// Seconds since the record's origin, but never before the newest sample: if the clock is set back,
// or a sample is stamped ahead of it, that sample still lies within the view.
double CPlotDlg::Now() const
{
    if (m_record.Empty())
        return 0;
    return std::max(double(QDateTime::currentMSecsSinceEpoch() - m_record.OriginMsecs()) / 1000.0,
                    m_record.Time(m_record.End() - 1));
}

void CPlotDlg::SetPaused(bool paused)
{
    m_paused = paused;
    {
        // Without the blocker, setChecked would emit `toggled` and call this method again when the
        // pause comes from the trigger, the wheel or a press on the plot.
        const QSignalBlocker quiet(m_pause);
        m_pause->setChecked(paused);
    }
    m_pause->setText(paused ? tr("繼續") : tr("暫停"));
}

std::pair<double, double> CPlotDlg::ShownRange() const
{
    return {m_plot->xAxis->range().lower, m_plot->xAxis->range().upper};
}

// Sets the axis only; the next Frame notices the changed range and draws. It lasts only while
// paused, as a running Frame sets the range itself.
void CPlotDlg::ShowRange(double from, double to)
{
    m_plot->xAxis->setRange(from, to);
}

void CPlotDlg::SetCursorTime(double seconds)
{
    m_cursor = seconds;
    // The item is an endless line through two points, so the same time at two different values
    // makes it vertical at any value range.
    m_cursorLine->point1->setCoords(seconds, 0);
    m_cursorLine->point2->setCoords(seconds, 1);
    m_cursorLine->setVisible(true);
    ShowCursor();
    // While running, the next frame moves the line; during a pause the cursor alone does not make
    // Stale true, so it is drawn here.
    if (m_paused)
        m_plot->replot();
}

// Every series' value at the cursor: the last it had at or before that time.
void CPlotDlg::ShowCursor()
{
    if (!m_cursor)
        return;
    QStringList parts;
    for (int series = 0; series < int(m_record.Names().size()); ++series) {
        // A negative position means the series has no value by that time, shown as a dash.
        const qint64 position = m_record.LastValueAt(series, *m_cursor);
        parts << QStringLiteral("%1 %2").arg(m_record.Names()[series],
                                             position < 0 ? QStringLiteral("—") : Number(m_record.Value(series, position)));
    }
    const QString text = tr("游標 %1 s：%2").arg(QString::number(*m_cursor, 'f', 3), parts.join(tr("　")));
    // Called with each drawing, so the label is touched only when its text differs.
    if (m_cursorText->text() != text)
        m_cursorText->setText(text);
}

void CPlotDlg::ShowStatus()
{
    // End() goes on counting after old rows leave the ring, so the first number can exceed the
    // capacity given as the second.
    QString text = tr("%1 筆樣本（最多保留最新的 %2 筆），%3 個數列")
                       .arg(m_record.End())
                       .arg(m_record.Capacity())
                       .arg(m_record.Names().size());
    if (!m_message.isEmpty())
        text += tr("；") + m_message;
    if (m_status->text() != text)
        m_status->setText(text);
}

// The record, graphs, list and combo box go together, or their indices would no longer match. The
// trigger is disarmed because its series index could come to mean another name. The pause and the
// reading position are left as they are.
void CPlotDlg::OnClear()
{
    m_record.Clear();
    m_plot->clearGraphs();
    m_series->clear();
    m_triggerSeries->clear();
    m_trigger.Disarm();
    m_refused.clear();
    m_message.clear();
    m_triggerStatus->setText(tr("觸發未準備"));
    m_redraw = true;
    Draw();
}

void CPlotDlg::OnArm()
{
    // The combo box's index is the series index; it is -1 while there are no series. Both early
    // returns leave a trigger armed earlier as it was.
    const int series = m_triggerSeries->currentIndex();
    double level = 0;
    if (series < 0) {
        m_triggerStatus->setText(tr("還沒有數列可以觸發"));
        return;
    }
    if (!ReadNumber(m_triggerLevel->text().trimmed().toUtf8(), &level)) {
        m_triggerStatus->setText(tr("越過的準位不是數字：%1").arg(m_triggerLevel->text()));
        return;
    }
    const bool rising = m_triggerEdge->currentIndex() == 0;
    m_trigger.Arm(series, level, rising ? LevelTrigger::Edge::Rising : LevelTrigger::Edge::Falling);
    // Resumes, so that the view follows the time until the crossing pauses it again.
    SetPaused(false);
    m_triggerStatus->setText(
        tr("等待 %1 %2越過 %3…").arg(m_triggerSeries->currentText(), rising ? tr("向上") : tr("向下"), Number(level)));
}

void CPlotDlg::OnExport(bool shownOnly)
{
    if (m_record.Empty()) {
        m_message = tr("沒有樣本可以匯出");
        ShowStatus();
        return;
    }
    Shell::FileRequest request;
    request.save = true;
    request.filter = tr(kCsvFilter);
    request.proposedName = QStringLiteral("plot.csv");
    request.kind = QStringLiteral("plotExport");
    const QString path = Shell::Choose(this, request);
    if (path.isEmpty())
        return;
    // Read after the file is chosen, so rows that arrived in the meantime are included.
    qint64 from = m_record.Begin();
    qint64 to = m_record.End();
    if (shownOnly) {
        const auto [lower, upper] = ShownRange();
        from = m_record.FirstAtOrAfter(lower);
        // Includes a row exactly at the right edge, as Draw does. The choice is by time alone:
        // unticking a series does not narrow what is passed on for export.
        to = m_record.FirstAtOrAfter(std::nextafter(upper, HUGE_VAL));
    }
    QString error;
    const bool written = ReplaceFile(path, RecordCsv(m_record, from, to), &error);
    ShowExported(written, written ? tr("已匯出 %n 筆到 %1", nullptr, int(to - from)).arg(path)
                                  : tr("無法寫入 %1：%2").arg(path, error));
}

void CPlotDlg::OnExportPng()
{
    Shell::FileRequest request;
    request.save = true;
    request.filter = tr(kPngFilter);
    request.proposedName = QStringLiteral("plot.png");
    request.kind = QStringLiteral("plotExport");
    const QString path = Shell::Choose(this, request);
    if (path.isEmpty())
        return;
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    QString error;
    // Encoded in memory first, so a picture that cannot be made leaves the chosen file untouched.
    const bool made = m_plot->toPixmap().save(&buffer, "PNG");
    if (!made)
        error = tr("無法產生 PNG 圖");
    const bool written = made && ReplaceFile(path, png, &error);
    ShowExported(written, written ? tr("圖已匯出到 %1").arg(path) : tr("無法寫入 %1：%2").arg(path, error));
}

// The result stays in the status line until another message replaces it or OnClear empties it; a
// failure also gets a message box.
void CPlotDlg::ShowExported(bool written, const QString& text)
{
    m_message = text;
    ShowStatus();
    if (!written)
        Shell::Current().ShowMessage(this, text);
}

// The wheel zooms the time, and with Ctrl the values; either way the view
// then stays where the user put it.
void CPlotDlg::OnWheel(QWheelEvent* event)
{
    if (event->modifiers() & Qt::ControlModifier) {
        m_plot->axisRect()->setRangeZoom(Qt::Vertical);
        m_autoY->setChecked(false);
    } else {
        m_plot->axisRect()->setRangeZoom(Qt::Horizontal);
        m_autoX->setChecked(false);
        // Zooming the values does not pause, since Frame moves only the time axis; a time range
        // would be overwritten by the next frame if the plot kept running.
        SetPaused(true);
    }
}

// A left press may begin a drag in either direction, so both automatic ranges are turned off and
// time is held; a plain click does the same.
void CPlotDlg::OnPress()
{
    m_autoX->setChecked(false);
    m_autoY->setChecked(false);
    SetPaused(true);
}
