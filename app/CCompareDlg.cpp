#include "app/CCompareDlg.h"

#include "core/ParameterFile.h"

#include <QFileInfo>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

CCompareDlg::CCompareDlg(QWidget* parent, const QString& file, const QList<ParameterDifference>& differences)
    : QDialog(parent), m_file(file)
{
    setObjectName(QStringLiteral("compare"));
    setWindowTitle(tr("與檔案比較 - %1").arg(QFileInfo(file).fileName()));
    m_summary = new QLabel(this);
    m_summary->setObjectName(QStringLiteral("summary"));
    m_summary->setWordWrap(true);
    m_table = new QTableWidget(0, 4, this);
    m_table->setObjectName(QStringLiteral("differences"));
    m_table->setHorizontalHeaderLabels({tr("參數"), tr("設定名稱"), tr("驅動器"), tr("檔案")});
    m_table->verticalHeader()->hide();
    m_table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_table->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_table->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    m_table->horizontalHeader()->setSectionResizeMode(1, QHeaderView::Stretch);
    m_writeButton = new QPushButton(tr("寫入驅動器"), this);
    m_writeButton->setObjectName(QStringLiteral("write"));
    auto* close = new QPushButton(tr("關閉"), this);
    connect(m_writeButton, &QPushButton::clicked, this, &CCompareDlg::OnWrite);
    close->setObjectName(QStringLiteral("close"));
    connect(close, &QPushButton::clicked, this, &CCompareDlg::reject);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_writeButton);
    buttons->addWidget(close);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_summary);
    layout->addWidget(m_table);
    layout->addLayout(buttons);
    resize(640, 420);

    Show(differences, differences.isEmpty()
                          ? tr("驅動器與 %1 的參數全部相同。").arg(file)
                          : tr("驅動器與 %1 有 %n 個參數不同。", nullptr, int(differences.size())).arg(file));
}

void CCompareDlg::Show(const QList<ParameterDifference>& differences, const QString& summary)
{
    m_summary->setText(summary);
    m_table->setRowCount(int(differences.size()));
    for (int row = 0; row < differences.size(); ++row) {
        const ParameterDifference& difference = differences[row];
        const QString names = difference.names + DownloadNote(difference.number);
        const QStringList cells{QStringLiteral("PN%1").arg(difference.number), names,
                                difference.drive.isEmpty() ? tr("（沒有）") : QString::fromLatin1(difference.drive),
                                QString::fromLatin1(difference.file)};
        for (int column = 0; column < cells.size(); ++column)
            m_table->setItem(row, column, new QTableWidgetItem(cells[column]));
    }
    // Writing again helps only where the download writes a parameter.
    m_writeButton->setEnabled(std::any_of(differences.begin(), differences.end(), [](const ParameterDifference& difference) {
        return IsDownloadedParameter(difference.number);
    }));
}

void CCompareDlg::reject()
{
    if (m_writing)
        emit CancelRequested();
    else
        QDialog::reject();
}

void CCompareDlg::OnWrite()
{
    m_writeButton->setEnabled(false);
    m_writing = true;
    emit WriteRequested();
}

void CCompareDlg::ShowWritten(const WriteOutcome& outcome)
{
    m_writing = false;
    if (!outcome.after) {
        m_summary->setText(tr("寫入沒有完成（%1），驅動器的參數可能只寫入一部分。").arg(outcome.ending));
        m_writeButton->setEnabled(true);
        return;
    }
    const QList<ParameterDifference>& after = *outcome.after;
    Show(after, after.isEmpty() ? tr("已寫入，讀回後與 %1 全部相同。").arg(m_file)
                                : tr("已寫入，讀回後仍有 %n 個參數不同。", nullptr, int(after.size())));
}
