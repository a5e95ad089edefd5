/*
 * Reports the build's version and remembers, until the program ends, that the screen was asked to
 * stay awake.
 */
#include "platform/Application.h"

#include <SDL.h>

#include "platform/Log.h"

namespace engine {

namespace {
bool g_keptOn = false;
}

std::string_view Application::version() {
    return GL_VERSION;
}

void Application::KeepScreenOn() {
    if (SDL_WasInit(SDL_INIT_VIDEO)) SDL_DisableScreenSaver();
    if (!g_keptOn) Log::Info("The screen is kept on");
    g_keptOn = true;
}

bool Application::screenKeptOn() {
    return g_keptOn;
}

}  // namespace engine
