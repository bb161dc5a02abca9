#pragma once

#include "platform/Application.h"

// The application object: reads the program's settings, then runs the main
// window modally until it ends.
class CPELRIXApp : public Application {
public:
    CPELRIXApp(int& argc, char** argv);

    // Runs the program; false, so that the process ends when the window has.
    bool InitInstance();
    // The exit code of the process.
    int ExitInstance();

private:
    int m_exitCode = 0;
};
