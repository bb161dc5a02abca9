#pragma once

#include "pages/CTabPage.h"
#include "serial/CStdThread.h"

#include <memory>

class ComboList;
class QLabel;
struct ModbusTest;

// The Modbus register test page: writes one holding register of the drive's
// Modbus RTU slave over and over on a worker thread, as fast as the link
// allows, and shows the confirmed writes of each second. It uses its own
// Modbus master on its own port, not the terminal's.
class CDlgTab4 : public CTabPage {
    Q_OBJECT

public:
    CDlgTab4();
    ~CDlgTab4() override;

    // The page asks the drive nothing when shown.
    void UploadParameters() override {}

    bool TestRunning() const { return m_worker.vm_nThreadID() != 0; }
    // The port a running test holds; 0 when none.
    int HeldPort() const;
    // Lists the ports of the port map again, the port chosen kept chosen,
    // and the one a running test holds kept listed.
    void RefreshPorts();

protected:
    void OnShowWindow(bool show) override;

private:
    void OnTestButton();
    void StartTest();
    void StopTest();
    void EnableInputs(bool enable);
    void ShowProblem(const QString& text);
    QString StartProblem(int port) const;
    std::shared_ptr<ModbusTest> NewTest();
    // The test's network port did not connect: it holds no port.
    void NotConnected(const QString& problem);
    void StopShowingRates();
    static CStdThread::Next TestTick(ModbusTest& test);

    ComboList* m_portList;
    ComboList* m_baudList;
    ComboList* m_functionList;
    QLabel* m_rate;
    QLabel* m_problem;
    std::shared_ptr<ModbusTest> m_test;
    int m_heldPort = 0;
    CStdThread m_worker;
};
