/*
 * Edits a working copy of the saved network ports: the constructor loads it into m_saved, the
 * buttons change only that copy, and accept() alone writes it out and applies it, so a cancel
 * drops the edits with the dialog. Adding and changing both pass through ReadEntry, which checks
 * the fields before the copy is touched. After each change ShowPorts rebuilds the list from the
 * copy.
 */
#include "app/CNetworkPortsDlg.h"

#include "serial/NetworkAddress.h"
#include "serial/PortMap.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

CNetworkPortsDlg::CNetworkPortsDlg(QWidget* parent)
    : QDialog(parent),
      m_saved(NetworkPortStore::Load()),
      m_list(new QListWidget(this)),
      m_number(new QSpinBox(this)),
      m_address(new QLineEdit(this)),
      m_timeout(new QSpinBox(this)),
      m_problem(new QLabel(this))
{
    setObjectName(QStringLiteral("networkPorts"));
    setWindowTitle(tr("網路通訊埠"));
    m_list->setObjectName(QStringLiteral("networkPortList"));
    m_number->setObjectName(QStringLiteral("networkPortNumber"));
    // Starting at 1 leaves 0 free to mean "no entry", as ShowPorts(0) and ReadEntry(0, ...) use
    // it.
    m_number->setRange(1, PortMap::kHighestPort);
    m_number->setPrefix(QStringLiteral("COM"));
    m_address->setObjectName(QStringLiteral("networkPortAddress"));
    m_address->setPlaceholderText(tr("rfc2217://主機:埠 或 tcp://主機:埠"));
    m_timeout->setObjectName(QStringLiteral("networkConnectTimeout"));
    // Set before the value, because a spin box clamps a value to the range it has at that moment.
    m_timeout->setRange(1, NetworkPortStore::kLongestTimeoutSeconds);
    m_timeout->setSuffix(tr(" 秒"));
    m_timeout->setValue(m_saved.connectTimeoutSeconds);
    m_problem->setObjectName(QStringLiteral("networkPortProblem"));
    m_problem->setWordWrap(true);

    auto* add = new QPushButton(tr("新增"), this);
    add->setObjectName(QStringLiteral("networkPortAdd"));
    auto* change = new QPushButton(tr("更新"), this);
    change->setObjectName(QStringLiteral("networkPortChange"));
    auto* remove = new QPushButton(tr("移除"), this);
    remove->setObjectName(QStringLiteral("networkPortRemove"));
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    // Only the texts change; the buttons keep their roles, so accepted and rejected still fire.
    buttons->button(QDialogButtonBox::Ok)->setText(tr("確定"));
    buttons->button(QDialogButtonBox::Cancel)->setText(tr("取消"));

    auto* entry = new QFormLayout;
    entry->addRow(tr("通訊埠"), m_number);
    entry->addRow(tr("位址"), m_address);
    auto* editing = new QHBoxLayout;
    editing->addWidget(add);
    editing->addWidget(change);
    editing->addWidget(remove);
    auto* limit = new QFormLayout;
    limit->addRow(tr("連線逾時"), m_timeout);
    auto* note = new QLabel(tr("RFC 2217 與原始 TCP 都不加密、不驗證身分：請只在工廠的網路上使用，"
                               "或經由 ssh 通道連線。"),
                            this);
    note->setWordWrap(true);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_list);
    layout->addLayout(entry);
    layout->addLayout(editing);
    layout->addWidget(m_problem);
    layout->addLayout(limit);
    layout->addWidget(note);
    layout->addWidget(buttons);

    connect(m_list, &QListWidget::currentRowChanged, this, &CNetworkPortsDlg::OnSelected);
    connect(add, &QPushButton::clicked, this, &CNetworkPortsDlg::OnAdd);
    connect(change, &QPushButton::clicked, this, &CNetworkPortsDlg::OnChange);
    connect(remove, &QPushButton::clicked, this, &CNetworkPortsDlg::OnRemove);
    connect(buttons, &QDialogButtonBox::accepted, this, &CNetworkPortsDlg::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &CNetworkPortsDlg::reject);

    // A new entry gets the first number no entry has.
    int free = 1;
    // With COM1, COM2 and COM4 taken this stops at 3. With every number taken it stops at the
    // highest, which ReadEntry then refuses as a duplicate.
    while (m_saved.ports.contains(free) && free < PortMap::kHighestPort)
        ++free;
    m_number->setValue(free);
    ShowPorts(0);
}

// Rebuilds the whole list, so item pointers taken before the call are dead after it. A number no
// entry has, such as 0, leaves nothing selected.
void CNetworkPortsDlg::ShowPorts(int selected)
{
    // Clearing and selecting would otherwise run OnSelected, which overwrites the entry fields.
    const QSignalBlocker quiet(m_list);
    m_list->clear();
    for (auto it = m_saved.ports.cbegin(); it != m_saved.ports.cend(); ++it) {
        auto* item = new QListWidgetItem(QStringLiteral("COM%1\t%2").arg(it.key()).arg(it.value()), m_list);
        // The handlers read the number from here rather than from the shown text.
        item->setData(Qt::UserRole, it.key());
        if (it.key() == selected)
            m_list->setCurrentItem(item);
    }
}

void CNetworkPortsDlg::OnSelected()
{
    const QListWidgetItem* item = m_list->currentItem();
    if (!item)
        return;
    const int number = item->data(Qt::UserRole).toInt();
    m_number->setValue(number);
    m_address->setText(m_saved.ports.value(number));
    m_problem->clear();
}

// `keep` is the number the edited entry already holds. Changing COM3 passes 3, so 3 is accepted
// again while a taken COM5 is refused; adding passes 0, which refuses every taken number. On
// failure *address is left alone, though *number is already set.
bool CNetworkPortsDlg::ReadEntry(int keep, int* number, QString* address)
{
    *number = m_number->value();
    const std::optional<NetworkAddress> parsed = ParseNetworkAddress(m_address->text());
    if (!parsed) {
        m_problem->setText(tr("「%1」不是網路通訊埠的位址：請寫成 rfc2217://主機:埠 或 tcp://主機:埠。")
                               .arg(m_address->text().trimmed()));
        return false;
    }
    if (*number != keep && m_saved.ports.contains(*number)) {
        m_problem->setText(
            tr("COM%1 已是 %2：請先移除它，或選另一個號碼。").arg(*number).arg(m_saved.ports.value(*number)));
        return false;
    }
    *address = parsed->Text();
    m_problem->clear();
    return true;
}

void CNetworkPortsDlg::OnAdd()
{
    int number = 0;
    QString address;
    if (!ReadEntry(0, &number, &address))
        return;
    m_saved.ports.insert(number, address);
    // Selects the new entry; the address field keeps the text as typed, while the list shows the
    // parsed form.
    ShowPorts(number);
}

void CNetworkPortsDlg::OnChange()
{
    const QListWidgetItem* item = m_list->currentItem();
    if (!item) {
        m_problem->setText(tr("請先在清單中選擇要更新的通訊埠。"));
        return;
    }
    // Copied out now, since ShowPorts deletes the item.
    const int old = item->data(Qt::UserRole).toInt();
    int number = 0;
    QString address;
    if (!ReadEntry(old, &number, &address))
        return;
    // The number may have changed: turning COM3 into COM7 must drop key 3, or both entries would
    // stay.
    m_saved.ports.remove(old);
    m_saved.ports.insert(number, address);
    ShowPorts(number);
}

void CNetworkPortsDlg::OnRemove()
{
    const QListWidgetItem* item = m_list->currentItem();
    if (!item)
        return;
    m_saved.ports.remove(item->data(Qt::UserRole).toInt());
    // Nothing is selected afterwards, so another removal needs a new choice. The number box keeps
    // its value, ready for a new address.
    ShowPorts(0);
    m_address->clear();
}

void CNetworkPortsDlg::accept()
{
    // The timeout reaches the copy only here, unlike the ports, which are updated at each button
    // press.
    m_saved.connectTimeoutSeconds = m_timeout->value();
    NetworkPortStore::Save(m_saved);
    // Applied before the dialog closes, because the main window lists its ports anew as soon as
    // exec() returns Accepted.
    NetworkPortStore::Apply(m_saved);
    QDialog::accept();
}
