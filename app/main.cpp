#include "app/CPELRIXApp.h"
#include "app/CommandLine.h"

#include <csignal>

int main(int argc, char** argv)
{
    // Past a file size limit a write fails with EFBIG, which every file the
    // program writes checks for, instead of ending the program and the
    // session with it.
    std::signal(SIGXFSZ, SIG_IGN);
    if (const std::optional<int> exitCode = AnswerWithoutWindow(argc, argv))
        return *exitCode;
    CPELRIXApp app(argc, argv);
    app.InitInstance();
    return app.ExitInstance();
}
