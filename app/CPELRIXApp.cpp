#include "app/CPELRIXApp.h"

#include "app/AppIcon.h"
#include "app/CPELRIXDlg.h"
#include "app/CommandLine.h"
#include "app/LanguageChoice.h"
#include "app/NetworkPortStore.h"
#include "app/ProgramSettings.h"
#include "app/VersionText.h"
#include "app/ViewLimit.h"
#include "pages/ServiceNumber.h"
#include "platform/DebugOutput.h"
#include "platform/DialogUnits.h"
#include "platform/Shell.h"
#include "serial/PortMap.h"

#include <cstdio>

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

    ProgramOptions options;
    QCommandLineParser& parser = options.parser;
    parser.process(*this);
    if (parser.isSet(options.version)) {
        m_exitCode = PrintAnswer(VersionStatement());
        return false;
    }

    // The option, even empty, over the environment, which counts when set to
    // something: an empty option is a mistake to say, not the default.
    const QString service =
        parser.isSet(options.serviceNumber) ? parser.value(options.serviceNumber)
                                            : qEnvironmentVariable("KORVANT_SERVICE_NUMBER");
    if (parser.isSet(options.serviceNumber) || !service.isEmpty()) {
        const std::optional<int> number = ParseServiceNumber(service);
        if (!number) {
            std::fprintf(stderr, "The service number must be three decimal digits, not \"%s\".\n", qPrintable(service));
            m_exitCode = 1;
            return false;
        }
        SetServiceNumber(*number);
    }

    // The option, even empty, over the environment, which counts when set to
    // something; both over the limit kept in the settings.
    std::optional<int> viewLimitMb;
    const QString viewLimit =
        parser.isSet(options.viewLimit) ? parser.value(options.viewLimit) : qEnvironmentVariable("KORVANT_VIEW_LIMIT_MB");
    if (parser.isSet(options.viewLimit) || !viewLimit.isEmpty()) {
        const std::optional<int> megabytes = ParseViewLimitMb(viewLimit);
        if (!megabytes) {
            std::fprintf(stderr, "The view limit must be a whole number of megabytes from 1 to %d, not \"%s\".\n",
                         kLargestViewLimitMb, qPrintable(viewLimit));
            m_exitCode = 1;
            return false;
        }
        viewLimitMb = megabytes;
    }

    if (parser.isSet(options.resetSettings)) {
        QStringList movedTo;
        QString error;
        if (!ProgramSettings::Reset(&movedTo, &error)) {
            std::fprintf(stderr, "The settings could not be reset, nothing was changed: %s\n", qPrintable(error));
            m_exitCode = 1;
            return false;
        }
        for (const QString& name : movedTo)
            std::fprintf(stderr, "Settings kept so far moved to %s\n", qPrintable(name));
    }
    // Read before anything else of the window's, so that a settings file
    // that cannot be read is set aside (and said) once, and before the
    // translations, whose language it may keep.
    ProgramSettings settings;
    LanguageChoice::InstallStarting(*this, settings);

    QStringList rejected;
    PortMap::Current() =
        PortMap::FromSettings(qEnvironmentVariable("KORVANT_PORTS"), parser.values(options.port), &rejected);
    for (const QString& entry : rejected)
        DebugOutput(QStringLiteral("port setting ignored, not COM<n>=<device>: %1").arg(entry));
    NetworkPortStore::Apply(NetworkPortStore::Load());

    CPELRIXDlg dialog;
    dialog.KeepSettingsIn(settings);
    if (viewLimitMb)
        dialog.SetViewLimit(qint64(*viewLimitMb) << 20);
    Shell::KeepFoldersIn(&settings);
    dialog.exec();
    Shell::KeepFoldersIn(nullptr);
    return false;
}

int CPELRIXApp::ExitInstance()
{
    return m_exitCode;
}
