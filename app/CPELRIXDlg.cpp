#include "app/CPELRIXDlg.h"

#include "app/AppIcon.h"
#include "app/CAboutDlg.h"
#include "app/CEditStrHex.h"
#include "app/CReceiveView.h"
#include "app/DocumentPaths.h"
#include "app/VersionText.h"
#include "pages/CBtnDwonUp.h"
#include "platform/ComboList.h"
#include "platform/NumberReading.h"
#include "platform/TabControl.h"
#include "platform/TemplateBuilder.h"
#include "serial/CSerialPort.h"
#include "serial/PortMap.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPushButton>
#include <QRadioButton>

namespace {

constexpr int kAboutCommand = 16;
constexpr int kExitCommand = 32772;
constexpr int kSaveReceiveCommand = 32773;
constexpr int kSaveSendCommand = 32774;
constexpr int kSampleProgramsCommand = 32823;

const QString kClose = QStringLiteral("關閉");
const QString kOpen = QStringLiteral("開啟");

}  // namespace

CPELRIXDlg::CPELRIXDlg(QWidget* parent)
    : QDialog(parent),
      m_icon(AppIcon()),
      m_serialPort(std::make_unique<CSerialPort>(&m_received)),
      m_timers([this](int id) { OnTimer(id); }, this)
{
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint);
    auto* menuBar = new QMenuBar(this);
    const res::Dialog& dialog = res::DialogTemplate(102);
    menuBar->setFont(DialogFont(dialog.font, dialog.pointSize));
    BuildMenu(menuBar);
    const int menuHeight = menuBar->sizeHint().height();
    BuildFromTemplate(
        this, dialog,
        [](const res::Control& control, QWidget* parent) -> QWidget* {
            if (control.id == 1010)
                return new CReceiveView(parent);
            if (control.id == 1016)
                return new CEditStrHex(parent);
            return nullptr;
        },
        menuHeight);
    menuBar->setGeometry(0, 0, width(), menuHeight);

    m_portList = Control<ComboList>(this, 1000);
    m_baudList = Control<ComboList>(this, 1002);
    m_dataBitsList = Control<ComboList>(this, 1003);
    m_stopBitsList = Control<ComboList>(this, 1004);
    m_parityList = Control<ComboList>(this, 1005);
    m_flowList = Control<ComboList>(this, 1006);
    m_receiveView = Control<CReceiveView>(this, 1010);
    m_sendBox = Control<CEditStrHex>(this, 1016);
    m_tabCtrl = Control<TabControl>(this, 1029);
    // The counters change with every refresh under a stream: opaque, they are
    // drawn alone instead of with the group box behind them.
    for (int id : {1022, 1023})
        Control(this, id)->setAutoFillBackground(true);

    connect(Control<QPushButton>(this, 1001), &QPushButton::clicked, this, [this] { ListPorts(m_portList); });
    connect(Control<QPushButton>(this, 1007), &QPushButton::clicked, this, &CPELRIXDlg::OnOpenClose);
    connect(Control<QPushButton>(this, 1008), &QPushButton::clicked, this, &CPELRIXDlg::OnClearReceive);
    connect(Control<QPushButton>(this, 1015), &QPushButton::clicked, this, &CPELRIXDlg::OnClearSend);
    connect(Control<QPushButton>(this, 1017), &QPushButton::clicked, this, &CPELRIXDlg::OnSend);
    connect(Control<QRadioButton>(this, 1011), &QRadioButton::clicked, this, &CPELRIXDlg::OnReceiveMode);
    connect(Control<QRadioButton>(this, 1012), &QRadioButton::clicked, this, &CPELRIXDlg::OnReceiveMode);
    connect(Control<QRadioButton>(this, 1013), &QRadioButton::clicked, this, &CPELRIXDlg::OnSendModeAsc);
    connect(Control<QRadioButton>(this, 1014), &QRadioButton::clicked, this, &CPELRIXDlg::OnSendModeHex);
    connect(Control<QCheckBox>(this, 1018), &QCheckBox::clicked, this, &CPELRIXDlg::OnAutoSend);
    connect(Control<QCheckBox>(this, 1020), &QCheckBox::clicked, this, &CPELRIXDlg::OnAddCrc);
    connect(Control<QPushButton>(this, 2), &QPushButton::clicked, this, &CPELRIXDlg::OnExit);
    connect(m_tabCtrl, &QTabBar::currentChanged, this, &CPELRIXDlg::OnTabChange);

    // The reader thread reports a lost device; the window reacts on its own thread.
    m_serialPort->SetDeviceLostHandler(
        [this] { QMetaObject::invokeMethod(this, &CPELRIXDlg::OnPortLost, Qt::QueuedConnection); });

    OnInitDialog();
}

CPELRIXDlg::~CPELRIXDlg()
{
    m_timers.KillTimer(TIMER_RX_VIEW);
    m_timers.KillTimer(TIMER_AUTOSEND);
    m_serialPort->Close();
}

void CPELRIXDlg::BuildMenu(QMenuBar* menuBar)
{
    // Each entry's parent is the popup of the nearest earlier entry one level up.
    QList<QMenu*> popups;
    const std::span<const res::MenuEntry> entries = res::Menu(129);
    for (size_t i = 0; i < entries.size(); ++i) {
        const res::MenuEntry& entry = entries[i];
        popups.resize(entry.depth);
        QWidget* parent = entry.depth == 0 ? static_cast<QWidget*>(menuBar) : popups.back();
        const bool isPopup = i + 1 < entries.size() && entries[i + 1].depth > entry.depth;
        if (!entry.text) {
            static_cast<QMenu*>(parent)->addSeparator();
        } else if (isPopup) {
            auto* popup = new QMenu(QString::fromUtf8(entry.text), parent);
            parent->addAction(popup->menuAction());
            popups.append(popup);
        } else {
            auto* action = new QAction(QString::fromUtf8(entry.text), parent);
            action->setObjectName(QString::number(entry.id));
            connect(action, &QAction::triggered, this, [this, id = entry.id] { OnCommand(id); });
            parent->addAction(action);
        }
    }

    // Linux windows have no system menu a program can extend: the About item
    // goes to the end of the first menu instead.
    const char* aboutText = res::String(101);
    if (aboutText && *aboutText && !menuBar->actions().isEmpty()) {
        QMenu* fileMenu = menuBar->actions().constFirst()->menu();
        fileMenu->addSeparator();
        QAction* about = fileMenu->addAction(QString::fromUtf8(aboutText));
        about->setObjectName(QString::number(kAboutCommand));
        connect(about, &QAction::triggered, this, [this] { OnCommand(kAboutCommand); });
    }
}

void CPELRIXDlg::OnInitDialog()
{
    setWindowIcon(m_icon);
    setWindowTitle(QStringLiteral("KORVANT設定器 - ") + GetVersionText());
    ListPorts(m_portList);
    m_baudList->setCurrentIndex(1);
    m_dataBitsList->setCurrentIndex(1);
    m_stopBitsList->setCurrentIndex(0);
    m_parityList->setCurrentIndex(0);
    m_flowList->setCurrentIndex(1);
    Control<QCheckBox>(this, 1086)->setChecked(true);
    ShowStatus(m_portList->count() > 0 ? QStringLiteral("未連線") : QStringLiteral("未找到通訊埠"));
    Control<QRadioButton>(this, 1011)->setChecked(true);
    Control<QRadioButton>(this, 1013)->setChecked(true);
    Control<QLineEdit>(this, 1019)->setText(QStringLiteral("1000"));
    m_timers.SetTimer(TIMER_RX_VIEW, 30);
    OnClearSend();

    const QSignalBlocker quiet(m_tabCtrl);  // the tab change runs once, below
    for (const char* text : {"通訊模式", "參數設定", "參數設定2", "馬達機種設定", "Modbos測試"})
        m_tabCtrl->addTab(QString::fromUtf8(text));
    const QRect pageRect = m_tabCtrl->PageRect();
    for (CTabPage* page : {static_cast<CTabPage*>(&m_tab1), static_cast<CTabPage*>(&m_tab2),
                           static_cast<CTabPage*>(&m_tab3), static_cast<CTabPage*>(&m_tab4),
                           static_cast<CTabPage*>(&m_tab5)}) {
        page->setParent(m_tabCtrl);
        page->setGeometry(pageRect);
        page->show();
        page->SetOwner(this);
    }
    // The motion page's jog buttons stop on their own only when released on
    // the motor model page.
    for (int id : {1024, 1025}) {
        Control<CBtnDwonUp>(&m_tab1, id)->SetOwner(this);
        Control<CBtnDwonUp>(&m_tab1, id)->SetStopOnRelease(false);
        Control<CBtnDwonUp>(&m_tab3, id)->SetOwner(this);
    }
    OnTabChange();
}

void CPELRIXDlg::ListPorts(ComboList* list)
{
    list->clear();
    PortMap& ports = PortMap::Current();
    ports.Refresh();
    for (int number = 1; number <= PortMap::kHighestPort; ++number) {
        if (ports.Exists(number))
            list->AddString(QStringLiteral("COM%1").arg(number));
    }
    if (list != m_portList)
        return;
    if (list->count() > 0) {
        list->setCurrentIndex(0);
        ShowStatus(QStringLiteral("OK!"));
    } else {
        ShowStatus(QStringLiteral("No COM Found!"));
    }
}

bool CPELRIXDlg::OpenPort(int baudOverride)
{
    if (m_portList->currentIndex() < 0) {
        ShowStatus(QStringLiteral("開啟失敗"));
        return false;
    }
    const int portNumber = ReadNumber(QStringView(m_portList->currentText()).mid(3));
    int flowControl = m_flowList->currentIndex();
    int baud = baudOverride;
    if (baudOverride > 0)
        flowControl = 1;
    else
        baud = ReadNumber(m_baudList->currentText());
    const int dataBits = ReadNumber(m_dataBitsList->currentText());
    const int stopBits = ReadNumber(m_stopBitsList->currentText());
    const QString parityText = m_parityList->currentText();
    const char parity = parityText.isEmpty() ? '\0' : parityText[0].toLatin1();

    if (!m_serialPort->Open(portNumber, baud, parity, dataBits, stopBits, flowControl)) {
        ShowStatus(QStringLiteral("開啟失敗"));
        return false;
    }
    EmptyReceived();
    m_serialPort->StartReaderThread();
    m_openPortNumber = portNumber;
    Control(this, 1017)->setEnabled(true);
    Control(this, 1018)->setEnabled(true);
    ShowStatus(QStringLiteral("COM%1 已開啟").arg(portNumber));
    return true;
}

void CPELRIXDlg::ClosePort()
{
    m_serialPort->Close();
    Control(this, 1017)->setEnabled(false);
    Control(this, 1018)->setEnabled(false);
    Control<QCheckBox>(this, 1018)->setChecked(false);
    OnAutoSend();
    ShowStatus(QStringLiteral("未連線"));
}

void CPELRIXDlg::EmptyReceived()
{
    m_received.Clear();
    m_receiveView->clear();
}

void CPELRIXDlg::OnOpenClose()
{
    auto* button = Control<QPushButton>(this, 1007);
    if (button->text() == kClose) {
        button->setText(kOpen);
        EnableComGroup(true);
        ClosePort();
        return;
    }
    if (!OpenPort(-1))
        return;
    button->setText(kClose);
    EnableComGroup(false);
    if (CTabPage* page = CurrentPage())
        page->UploadParameters();
}

// The reader thread found the device gone (a USB converter unplugged): the
// window goes back to the closed state and says which port was lost.
void CPELRIXDlg::OnPortLost()
{
    if (!m_serialPort->IsOpen() || !m_serialPort->DeviceLost())
        return;  // already closed or opened again since
    Control<QPushButton>(this, 1007)->setText(kOpen);
    EnableComGroup(true);
    ClosePort();
    ShowStatus(QStringLiteral("COM%1 已斷線").arg(m_openPortNumber));
}

void CPELRIXDlg::EnableComGroup(bool enable)
{
    for (int id : {1000, 1002, 1003, 1004, 1005, 1006, 1001})
        Control(this, id)->setEnabled(enable);
}

std::array<CTabPage*, 5> CPELRIXDlg::PagesInTabOrder()
{
    return {&m_tab1, &m_tab2, &m_tab5, &m_tab3, &m_tab4};
}

CTabPage* CPELRIXDlg::CurrentPage()
{
    const int index = m_tabCtrl->currentIndex();
    return index >= 0 && index < 5 ? PagesInTabOrder()[index] : nullptr;
}

void CPELRIXDlg::OnTabChange()
{
    EmptyReceived();
    CTabPage* shown = CurrentPage();
    if (!shown)
        return;
    for (CTabPage* page : PagesInTabOrder()) {
        if (page != shown)
            page->ShowWindow(false);
    }
    shown->ShowWindow(true);
}

void CPELRIXDlg::OnTimer(int id)
{
    switch (id) {
    case TIMER_RX_VIEW:
        RefreshReceiveView();
        break;
    case TIMER_AUTOSEND:
        OnSend();
        break;
    case TIMER_REPLY_BLOCK:
        CaptureReplyBlock();
        break;
    case TIMER_ENTER_SEND:
        m_timers.KillTimer(TIMER_ENTER_SEND);
        OnSend();
        break;
    }
}

void CPELRIXDlg::OnCommand(int id)
{
    if ((id & 0xFFF0) == kAboutCommand) {
        CAboutDlg about(this);
        about.exec();
    } else if (id == kExitCommand) {
        OnExit();
    } else if (id == kSaveReceiveCommand) {
        OnSaveReceive();
    } else if (id == kSaveSendCommand) {
        OnSaveSend();
    } else if (id == kSampleProgramsCommand) {
        OnSamplePrograms();
    } else if (const char* document = DocumentPath(id)) {
        OpenDocument(QString::fromUtf8(document));
    }
}

void CPELRIXDlg::OnExit()
{
    m_timers.KillTimer(TIMER_RX_VIEW);
    m_timers.KillTimer(TIMER_AUTOSEND);
    ClosePort();
    done(QDialog::Rejected);
}

void CPELRIXDlg::closeEvent(QCloseEvent* event)
{
    OnExit();
    event->accept();
}

void CPELRIXDlg::reject()
{
    OnExit();
}

bool CPELRIXDlg::PreTranslateMessage(QWidget* target, QEvent* event)
{
    if (event->type() != QEvent::KeyPress)
        return false;
    const int key = static_cast<QKeyEvent*>(event)->key();
    if (key == Qt::Key_Escape)
        return true;
    if ((key == Qt::Key_Return || key == Qt::Key_Enter) && target == m_sendBox) {
        m_timers.KillTimer(TIMER_ENTER_SEND);
        if (Control<QCheckBox>(this, 1086)->isChecked())
            m_timers.SetTimer(TIMER_ENTER_SEND, 10);
    }
    return false;
}

void CPELRIXDlg::ShowStatus(const QString& text)
{
    m_status = text;
    Control<QLabel>(this, 1021)->setText(text);
}

void CPELRIXDlg::ShowProgress(const QString& text)
{
    Control<QLabel>(this, 1021)->setText(text);
}

void CPELRIXDlg::EndProgress()
{
    Control<QLabel>(this, 1021)->setText(m_status);
}
