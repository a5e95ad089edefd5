/*
 * Hands the command line to App, whose result becomes the exit code.
 */
#include "app/App.h"

int main(int argc, char** argv) {
    game::App app;
    return app.Main(argc, argv);
}
