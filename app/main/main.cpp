/*
 * Runs one stack-held application object and returns its result as exit status.
 */
#include "app/QuorlenApp.h"

int main(int argc, char** argv)
{
    CQuorlenApp app;
    return app.Run(argc, argv);
}
