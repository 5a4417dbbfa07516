/*
 * Runs the application; InitInstance's result becomes the process's exit code.
 */
#include "app/cvelmora_app.h"

int main(int argc, char** argv)
{
    quillon::CVelmoraApp app;
    return app.InitInstance(argc, argv);
}
