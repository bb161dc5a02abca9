#pragma once

#include <QDialog>

// The About box: the program's name and file version.
class CAboutDlg : public QDialog {
public:
    explicit CAboutDlg(QWidget* parent);
};
