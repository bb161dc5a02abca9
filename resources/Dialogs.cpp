#include "resources/DialogTemplate.h"

#include <cstdio>
#include <cstdlib>

#include "resources/Dialogs.h"

namespace res {

const Dialog& DialogTemplate(int id)
{
    switch (id) {
    case 100: return dialogs::About();
    case 102: return dialogs::MainWindow();
    case 104: return dialogs::MotionPage();
    case 105: return dialogs::ParameterPage();
    case 106: return dialogs::MotorModelPage();
    case 107: return dialogs::ModbusTestPage();
    case 108: return dialogs::ParameterPage2();
    case 109: return dialogs::FirmwareUpdate();
    }
    // Every caller names a template the program ships; any other id is a
    // programming error that must not silently produce an empty window.
    std::fprintf(stderr, "res::DialogTemplate: no dialog template with id %d\n", id);
    std::abort();
}

}  // namespace res
