#pragma once

#include "core/ParameterList.h"

#include <QDialog>

#include <functional>
#include <optional>

class QLabel;
class QPushButton;
class QTableWidget;

// The drive's parameters against a file's: one row for each parameter that
// differs (its number, the pages' names of its settings, the drive's value,
// the file's), and "寫入驅動器", which loads the file into the drive and
// shows what still differs when it is read back.
class CCompareDlg : public QDialog {
public:
    // Loads the file into the drive and reads it back: what still differs,
    // or nothing when the load did not get that far.
    using WriteToDrive = std::function<std::optional<QList<ParameterDifference>>()>;

    CCompareDlg(QWidget* parent, const QString& file, const QList<ParameterDifference>& differences, WriteToDrive write);

private:
    void Show(const QList<ParameterDifference>& differences, const QString& summary);
    void OnWrite();

    QString m_file;
    WriteToDrive m_write;
    QLabel* m_summary;
    QTableWidget* m_table;
    QPushButton* m_writeButton;
};
