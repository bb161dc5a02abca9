#include "app/CPELRIXApp.h"

#include "app/AppIcon.h"
#include "app/CPELRIXDlg.h"
#include "app/VersionText.h"
#include "platform/DebugOutput.h"
#include "platform/DialogUnits.h"
#include "serial/PortMap.h"

#include <QCommandLineParser>

CPELRIXApp::CPELRIXApp(int& argc, char** argv) : Application(argc, argv)
{
}

bool CPELRIXApp::InitInstance()
{
    setApplicationName(QStringLiteral("KORVANT設定器"));
    setApplicationVersion(GetVersionText());
    setOrganizationName(QStringLiteral("本機 AppWizard 所產生的應用程式"));
    setWindowIcon(AppIcon());
    setFont(DialogFont("細明體", 9));

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Configurator for KORVANT servo and stepper motor drives."));
    parser.addHelpOption();
    parser.addVersionOption();
    const QCommandLineOption portOption(QStringLiteral("port"),
                                        QStringLiteral("Names a port exactly, for example COM3=/dev/ttyUSB0 "
                                                       "(repeatable; nothing else is listed then)."),
                                        QStringLiteral("COMn=device"));
    parser.addOption(portOption);
    parser.process(*this);

    QStringList rejected;
    PortMap::Current() =
        PortMap::FromSettings(qEnvironmentVariable("KORVANT_PORTS"), parser.values(portOption), &rejected);
    for (const QString& entry : rejected)
        DebugOutput(QStringLiteral("port setting ignored, not COM<n>=<device>: %1").arg(entry));

    CPELRIXDlg dialog;
    dialog.exec();
    return false;
}

int CPELRIXApp::ExitInstance()
{
    return 0;
}
