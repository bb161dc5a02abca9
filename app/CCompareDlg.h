#pragma once

#include "core/ParameterList.h"

#include <QDialog>

#include <optional>

class QLabel;
class QPushButton;
class QTableWidget;

// The drive's parameters against a file's: one row for each parameter that
// differs (its number, the pages' names of its settings, the drive's value,
// the file's), and "寫入驅動器", which asks for the file to be loaded into
// the drive (WriteRequested) and shows what still differs once it has been
// read back (ShowWritten). While the write runs, Escape, "關閉" and the close
// box ask it to stop (CancelRequested) instead of closing the window, so
// that its ending can be read.
class CCompareDlg : public QDialog {
    Q_OBJECT

public:
    // What a write came to: what still differs once read back, or nothing
    // when it did not get that far; and the ending the status line shows.
    struct WriteOutcome {
        std::optional<QList<ParameterDifference>> after;
        QString ending;
    };
    CCompareDlg(QWidget* parent, const QString& file, const QList<ParameterDifference>& differences);

    // How the write asked for came out.
    void ShowWritten(const WriteOutcome& outcome);

signals:
    void WriteRequested();
    void CancelRequested();

protected:
    void reject() override;

private:
    void Show(const QList<ParameterDifference>& differences, const QString& summary);
    void OnWrite();

    QString m_file;
    bool m_writing = false;
    QLabel* m_summary;
    QTableWidget* m_table;
    QPushButton* m_writeButton;
};
