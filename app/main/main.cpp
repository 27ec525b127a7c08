#include "platform/Framework.h"

int main(int argc, char** argv)
{
    WinApp app;
    return app.Run(argc, argv);
}
