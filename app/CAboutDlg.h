#pragma once

#include <QDialog>

// The About box: the program's name and file version.
class CAboutDlg : public QDialog {
    Q_OBJECT

public:
    explicit CAboutDlg(QWidget* parent);
};
