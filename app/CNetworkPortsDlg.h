#pragma once

#include "app/NetworkPortStore.h"

#include <QDialog>

class QLabel;
class QLineEdit;
class QListWidget;
class QSpinBox;

// The network ports of the COM lists: each a COM number and the address of
// the server that stands for it (rfc2217://HOST:PORT or tcp://HOST:PORT),
// added, changed and removed here, with how long an open waits for its
// server. "確定" keeps them between runs and puts them in force.
class CNetworkPortsDlg : public QDialog {
    Q_OBJECT

public:
    explicit CNetworkPortsDlg(QWidget* parent);

    // What the dialog holds now.
    const NetworkPortStore::Saved& Ports() const { return m_saved; }

    void accept() override;

private:
    void ShowPorts(int selected);
    void OnSelected();
    void OnAdd();
    void OnChange();
    void OnRemove();
    // The entry the fields describe; false, with the problem shown, when
    // they describe none or its number belongs to another entry than `keep`.
    bool ReadEntry(int keep, int* number, QString* address);

    NetworkPortStore::Saved m_saved;
    QListWidget* m_list;
    QSpinBox* m_number;
    QLineEdit* m_address;
    QSpinBox* m_timeout;
    QLabel* m_problem;
};
