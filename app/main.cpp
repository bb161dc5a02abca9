/*
 * Answers the command line alone when it can, before any application object exists.
 */
#include "app/CPELRIXApp.h"
#include "app/CommandLine.h"

int main(int argc, char** argv)
{
    if (const std::optional<int> exitCode = AnswerWithoutWindow(argc, argv))
        return *exitCode;
    CPELRIXApp app(argc, argv);
    app.InitInstance();
    return app.ExitInstance();
}
