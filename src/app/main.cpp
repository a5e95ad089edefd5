#include <CLI/CLI.hpp>

#include <iostream>

int main(int argc, char** argv) {
    CLI::App app{"Grid Legion - merge units, then watch them battle"};
    app.set_version_flag("--version", std::string("gridlegion ") + GL_VERSION);
    bool headless = false;
    int frames = 0;
    app.add_flag("--headless", headless, "Run without a window");
    app.add_option("--frames", frames, "Frames to run before exiting")->check(CLI::NonNegativeNumber);
    try {
        app.parse(argc, argv);
    } catch (const CLI::ParseError& e) {
        int code = app.exit(e);
        return code == 0 ? 0 : 2;
    }
    return 0;
}
