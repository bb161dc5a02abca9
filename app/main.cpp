#include "app/CPELRIXApp.h"

int main(int argc, char** argv)
{
    CPELRIXApp app(argc, argv);
    app.InitInstance();
    return app.ExitInstance();
}
