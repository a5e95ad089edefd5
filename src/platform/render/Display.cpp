/*
 * Owns the SDL window or off-screen surface, together with the renderer that draws into it, and
 * maps between logical, window and device pixels. Creation picks a headless or windowed path, and
 * a windowed one falls back from an accelerated renderer to a software one. Each frame runs from
 * BeginFrame through the caller's drawing to EndFrame, while PollEvents translates SDL's queue and
 * keeps the window placement up to date. The letterboxed viewport is computed from the current
 * output size on each use, so drawing and pointer input agree after a resize.
 */
#include "platform/render/Display.h"

#include <cstdlib>
#include <filesystem>
#include <string_view>

#include "platform/Log.h"
#include "platform/render/detail/DisplayImpl.h"

namespace engine {

Display::Impl::~Impl() {
    // The renderer goes first because it draws into the surface or window released after it, and
    // video shuts down last. Each handle is tested, so an Impl abandoned halfway through Create
    // releases just what it had acquired.
    if (renderer) SDL_DestroyRenderer(renderer);
    if (surface && !window) SDL_FreeSurface(surface);  // a window's surface is the window's
    if (window) SDL_DestroyWindow(window);
    if (ownsVideo) SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
}

void Display::Impl::TrackPlacement() {
    if (!window) return;
    Uint32 flags = SDL_GetWindowFlags(window);
    // A minimised or hidden window has no useful geometry, so the last known placement stays, its
    // maximised flag included.
    if (flags & (SDL_WINDOW_MINIMIZED | SDL_WINDOW_HIDDEN)) return;
    placement.maximized = (flags & SDL_WINDOW_MAXIMIZED) != 0;
    // Maximised and fullscreen sizes are not recorded. The fields keep the last normal rectangle,
    // which is what the window should return to when it is un-maximised in a later run.
    if (placement.maximized || (flags & SDL_WINDOW_FULLSCREEN)) return;
    int x = 0, y = 0, w = 0, h = 0;
    SDL_GetWindowPosition(window, &x, &y);
    SDL_GetWindowSize(window, &w, &h);
    placement.x = x;
    placement.y = y;
    placement.width = w;
    placement.height = h;
}

Vec2 Display::Impl::OutputSize() const {
    int w = 0, h = 0;
    if (renderer) SDL_GetRendererOutputSize(renderer, &w, &h);
    return {static_cast<float>(w), static_cast<float>(h)};
}

Rect Display::Impl::Viewport() const {
    Vec2 out = OutputSize();
    // The smaller ratio makes the whole logical screen fit. For 450 x 975 shown in 1000 x 975 the
    // ratios are 2.22 and 1, so the scale is 1, the picture is 450 wide and each side bar is 275.
    float scale = std::min(out.x / logicalW, out.y / logicalH);
    float w = logicalW * scale, h = logicalH * scale;
    // Whole pixels, so the bars and the picture do not overlap by a blended seam.
    float x = std::floor((out.x - w) * 0.5f), y = std::floor((out.y - h) * 0.5f);
    return {x, y, w, h};
}

Image Display::Impl::Capture() const {
    Vec2 out = OutputSize();
    int w = static_cast<int>(out.x), h = static_cast<int>(out.y);
    // A missing renderer reports a size of 0 x 0 and ends here with an empty image.
    if (w <= 0 || h <= 0) return {};
    // Four bytes per pixel with no padding between rows, matching the pitch of w * 4 passed below.
    std::vector<uint8_t> rgba(static_cast<size_t>(w) * h * 4);
    if (SDL_RenderReadPixels(renderer, nullptr, SDL_PIXELFORMAT_RGBA32, rgba.data(), w * 4) != 0) {
        Log::Error("Reading the frame's pixels failed: ", SDL_GetError());
        return {};
    }
    return Image(w, h, std::move(rgba));
}

namespace {

// Whether SDL_VIDEODRIVER (one name or a comma list) names this driver: a user or a test asked
// for it on purpose.
bool DriverAskedFor(std::string_view driver) {
    const char* hint = SDL_GetHint(SDL_HINT_VIDEODRIVER);
    std::string_view list = hint ? hint : "";
    while (!list.empty()) {
        size_t comma = list.find(',');
        std::string_view name = list.substr(0, comma);
        // The views are not null-terminated, hence the length-limited compare. Equal sizes are
        // required first so that a mere prefix does not match. "x11,dummy" is tried as "x11", then
        // "dummy".
        if (name.size() == driver.size() && SDL_strncasecmp(name.data(), driver.data(), name.size()) == 0)
            return true;
        list = comma == std::string_view::npos ? std::string_view() : list.substr(comma + 1);
    }
    return false;
}

bool EnvSet(const char* name) {
    const char* v = std::getenv(name);
    // A variable set to an empty string counts as unset.
    return v && *v;
}

// Why a window cannot be shown, or "" when one can. Without a desktop SDL settles on a driver that
// draws nowhere, and a run nobody can see or close would go on for ever.
std::string NoScreenReason(bool videoStarted) {
    // Create asks twice: before video starts, when only the environment can be judged, and
    // afterwards, when SDL can name the driver it settled on. An empty answer means carry on.
    if (!videoStarted) {
#if defined(__unix__) && !defined(__ANDROID__)
        const char* asked = SDL_GetHint(SDL_HINT_VIDEODRIVER);  // also reads SDL_VIDEODRIVER
        if (!(asked && *asked) && !EnvSet("DISPLAY") && !EnvSet("WAYLAND_DISPLAY"))
            return "neither DISPLAY nor WAYLAND_DISPLAY is set (SDL_VIDEODRIVER chooses a video driver)";
#endif
        return {};
    }
    const char* driver = SDL_GetCurrentVideoDriver();
    std::string_view name = driver ? driver : "";
    if ((name == "offscreen" || name == "dummy") && !DriverAskedFor(name))
        return "no screen could be reached; SDL fell back to its '" + std::string(name) + "' video driver";
    return {};
}

// Whether the machine has no graphics device: its GL would be a rasteriser on the processor, which
// draws this game's sprites slower than the engine's own span filler and keeps every texture a
// second time in the process's memory.
bool NoGraphicsDevice() {
#if defined(__linux__) && !defined(__ANDROID__)
    std::error_code ec;
    // The error_code overloads keep a missing or unreadable directory from throwing: the iterator
    // then equals end, the loop is skipped and the answer is that there is no device.
    for (std::filesystem::directory_iterator it("/dev/dri", ec), end; it != end && !ec; it.increment(ec)) {
        std::string name = it->path().filename().string();
        if (name.starts_with("renderD") || name.starts_with("card")) return false;
    }
    return true;
#else
    // Elsewhere nothing is probed, so Create goes on to try an accelerated renderer.
    return false;
#endif
}

// The stored window placement for this run, fitted to the displays there are now; none when
// nothing is stored (the window then opens centred at the asked size, as on a first run).
std::optional<WindowPlacement> StoredPlacement(const DisplayConfig& config, int width, int height) {
    std::optional<WindowPlacement> stored = WindowPlacement::Load();
    if (!stored) return std::nullopt;
    // The size is replaced before fitting, so the rectangle checked against the displays is the
    // one that will be opened.
    if (!config.useStoredSize) {
        stored->width = width;
        stored->height = height;
    }
    std::vector<ScreenArea> displays;
    // A failed count is negative and skips the loop, and a display whose bounds cannot be read is
    // left out. Fit may therefore receive an empty list.
    for (int i = 0, n = SDL_GetNumVideoDisplays(); i < n; ++i) {
        SDL_Rect r{};
        if (SDL_GetDisplayUsableBounds(i, &r) == 0) displays.push_back({r.x, r.y, r.w, r.h});
    }
    WindowPlacement fitted = stored->Fit(displays);
    // Compares with the copy adjusted above, so replacing the stored size is not reported by
    // itself.
    if (!(fitted == *stored))
        Log::Info("Display: the stored window placement was off the screens or out of range; the window "
                  "opens at ", fitted.width, " x ", fitted.height, fitted.x ? "" : ", centred");
    return fitted;
}

}  // namespace

Display::Display(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}

Display::~Display() {
    // This body runs before impl_ is destroyed, so the window still exists and can be asked for
    // its final placement.
    if (impl_->window && impl_->config.rememberPlacement) {
        impl_->TrackPlacement();
        impl_->placement.Save();
    }
}

std::unique_ptr<Display> Display::Create(const DisplayConfig& config, std::string* error) {
    // Returning through here also destroys the local Impl, which releases whatever had been
    // created up to that point.
    auto fail = [&](std::string why) -> std::unique_ptr<Display> {
        if (error) *error = why;
        Log::Error(why);
        return nullptr;
    };
    if (config.width <= 0 || config.height <= 0) return fail("Display: the logical size must be positive");
    auto impl = std::make_unique<Impl>();
    impl->config = config;
    impl->logicalW = config.width;
    impl->logicalH = config.height;
    // Each axis falls back separately, so giving only an output width keeps the logical height.
    int outW = config.outputWidth > 0 ? config.outputWidth : config.width;
    int outH = config.outputHeight > 0 ? config.outputHeight : config.height;
    // SDL reads this hint when a texture is created, so it has to be set before any texture is
    // made; "1" selects linear filtering.
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "1");
    if (config.headless) {
        // The software renderer on a plain surface: no video subsystem, no display.
        impl->surface = SDL_CreateRGBSurfaceWithFormat(0, outW, outH, 32, SDL_PIXELFORMAT_ARGB8888);
        if (!impl->surface)
            return fail(std::string("Display: cannot make the off-screen surface: ") + SDL_GetError());
        impl->renderer = SDL_CreateSoftwareRenderer(impl->surface);
        if (!impl->renderer) return fail(std::string("Display: no software renderer: ") + SDL_GetError());
    } else {
        // The caller is told only "no display"; the log keeps the detail.
        auto noDisplay = [&](const std::string& why) -> std::unique_ptr<Display> {
            Log::Error("Display: ", why);
            if (error) *error = "no display";
            return nullptr;
        };
        // Checked before SDL starts, so a session without a desktop is refused before any window
        // or driver is involved.
        if (std::string why = NoScreenReason(false); !why.empty()) return noDisplay(why);
        if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
            return fail(std::string("Display: cannot start video: ") + SDL_GetError());
        }
        // Set only after the start succeeded, so that Impl's destructor pairs it with exactly one
        // SDL_QuitSubSystem, also when a later step fails.
        impl->ownsVideo = true;
        if (std::string why = NoScreenReason(true); !why.empty()) return noDisplay(why);
        Uint32 flags = SDL_WINDOW_ALLOW_HIGHDPI | (config.resizable ? SDL_WINDOW_RESIZABLE : 0);
        // Begins as the asked size with no stored position, and stays so when nothing was
        // remembered. A missing x or y becomes SDL's centred position below.
        WindowPlacement want;
        want.width = outW;
        want.height = outH;
        if (config.rememberPlacement)
            if (std::optional<WindowPlacement> stored = StoredPlacement(config, outW, outH)) want = *stored;
        if (want.maximized) flags |= SDL_WINDOW_MAXIMIZED;
        impl->window = SDL_CreateWindow(config.title.c_str(), want.x.value_or(SDL_WINDOWPOS_CENTERED),
                                        want.y.value_or(SDL_WINDOWPOS_CENTERED), want.width, want.height, flags);
        if (!impl->window) return fail(std::string("Display: cannot open the window: ") + SDL_GetError());
        // A software window draws into the window's own pixels, not through a GL texture.
        SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
        const char* askedRenderer = SDL_GetHint(SDL_HINT_RENDER_DRIVER);  // also reads SDL_RENDER_DRIVER
        // A renderer named by the user wins over the device probe: the accelerated attempt is then
        // made even on a machine without a graphics device.
        if (!(askedRenderer && *askedRenderer) && NoGraphicsDevice()) {
            Log::Info("Display: no graphics device, so the window is drawn by the engine's software renderer");
        } else {
            Uint32 rflags = SDL_RENDERER_ACCELERATED | (config.vsync ? SDL_RENDERER_PRESENTVSYNC : 0);
            impl->renderer = SDL_CreateRenderer(impl->window, -1, rflags);
            if (!impl->renderer)
                Log::Info("Display: no accelerated renderer (", SDL_GetError(), "), using the software one");
        }
        // Serves both ways of arriving without a renderer: the accelerated one was skipped, or
        // creating it failed.
        if (!impl->renderer) impl->renderer = SDL_CreateRenderer(impl->window, -1, SDL_RENDERER_SOFTWARE);
        if (!impl->renderer) return fail(std::string("Display: cannot make a renderer: ") + SDL_GetError());
        SDL_RendererInfo info{};
        // Asks the renderer that was actually made, whichever call made it, because software
        // windows need their surface fetched again each frame.
        if (impl->renderer && SDL_GetRendererInfo(impl->renderer, &info) == 0 && (info.flags & SDL_RENDERER_SOFTWARE)) {
            impl->softwareWindow = true;
            // This surface belongs to the window and must not be freed here; Impl's destructor
            // leaves it alone because a window exists.
            impl->surface = SDL_GetWindowSurface(impl->window);
        }
        SDL_SetWindowMinimumSize(impl->window, WindowPlacement::kMinWidth, WindowPlacement::kMinHeight);
        // The wanted placement goes in first because TrackPlacement may overwrite only part of it.
        // A window opened maximised thus still has a normal size to store.
        impl->placement = want;
        impl->TrackPlacement();
    }
    // BeginFrame switches blending off for its fill and returns to this mode, so drawing code can
    // rely on alpha blending.
    SDL_SetRenderDrawBlendMode(impl->renderer, SDL_BLENDMODE_BLEND);
    // The constructor is private, which std::make_unique could not reach.
    return std::unique_ptr<Display>(new Display(std::move(impl)));
}

bool Display::headless() const {
    return impl_->config.headless;
}
Vec2 Display::logicalSize() const {
    return {static_cast<float>(impl_->logicalW), static_cast<float>(impl_->logicalH)};
}
void Display::SetLogicalSize(int width, int height) {
    // Viewport and LogicalToOutput divide by these sizes, so zero or negative values are ignored
    // and the old size stays.
    if (width <= 0 || height <= 0) return;
    impl_->logicalW = width;
    impl_->logicalH = height;
}
WindowPlacement Display::placement() const {
    return impl_->placement;
}
Vec2 Display::outputSize() const {
    return impl_->OutputSize();
}
Rect Display::viewport() const {
    return impl_->Viewport();
}

Mat3 Display::LogicalToOutput() const {
    Rect vp = impl_->Viewport();
    // The viewport keeps the logical aspect ratio, so the width alone gives the scale for both
    // axes.
    float s = vp.w / impl_->logicalW;
    return {s, 0, 0, s, vp.x, vp.y};
}

Vec2 Display::WindowToLogical(Vec2 p) const {
    if (impl_->window) {
        // Window points -> drawable pixels (they differ on high-DPI screens).
        int ww = 1, wh = 1;
        SDL_GetWindowSize(impl_->window, &ww, &wh);
        Vec2 out = impl_->OutputSize();
        p = {p.x * out.x / std::max(ww, 1), p.y * out.y / std::max(wh, 1)};
    }
    // Positions over the bars are not clamped. With a scale of 1 and a 275-pixel left bar, device
    // x 100 becomes logical x -175, so callers must expect values outside the logical screen.
    return LogicalToOutput().Inverse().Apply(p);
}

namespace {

DisplayEvent Event(DisplayEventType type, Vec2 position = {}, int button = 0, float wheel = 0,
                   std::string key = {}) {
    DisplayEvent e{type, position, button, wheel, std::move(key)};
    return e;
}

std::string KeyName(SDL_Keycode key) {
    const char* name = SDL_GetKeyName(key);
    return name ? name : "";
}

}  // namespace

void Display::PollEvents(std::vector<DisplayEvent>& out) {
    // A headless display leaves SDL's queue untouched, as it never started the video subsystem.
    if (!impl_->window) return;
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
        switch (e.type) {
            case SDL_QUIT:
                out.push_back(Event(DisplayEventType::Quit));
                break;
            case SDL_KEYDOWN:
                // Escape and the back key merge into a single Back on the first press. Held-down
                // repeats are dropped, and the KEYUP case stays silent for these two, so no
                // release follows a Back.
                if (e.key.keysym.sym == SDLK_ESCAPE || e.key.keysym.sym == SDLK_AC_BACK) {
                    if (!e.key.repeat) out.push_back(Event(DisplayEventType::Back, {}));
                } else if (!e.key.repeat) {
                    out.push_back(Event(DisplayEventType::KeyDown, {}, 0, 0, KeyName(e.key.keysym.sym)));
                }
                break;
            case SDL_KEYUP:
                if (e.key.keysym.sym != SDLK_ESCAPE && e.key.keysym.sym != SDLK_AC_BACK) {
                    out.push_back(Event(DisplayEventType::KeyUp, {}, 0, 0, KeyName(e.key.keysym.sym)));
                }
                break;
            case SDL_MOUSEBUTTONDOWN:
            case SDL_MOUSEBUTTONUP: {
                Vec2 p = WindowToLogical({static_cast<float>(e.button.x), static_cast<float>(e.button.y)});
                auto type = e.type == SDL_MOUSEBUTTONDOWN ? DisplayEventType::PointerDown
                                                          : DisplayEventType::PointerUp;
                out.push_back(Event(type, p, e.button.button));
                break;
            }
            case SDL_MOUSEMOTION: {
                Vec2 p = WindowToLogical({static_cast<float>(e.motion.x), static_cast<float>(e.motion.y)});
                out.push_back(Event(DisplayEventType::PointerMove, p));
                break;
            }
            case SDL_MOUSEWHEEL: {
                int mx = 0, my = 0;
                // The pointer position is taken from SDL's mouse state, in window points like the
                // button events, and so needs the same conversion.
                SDL_GetMouseState(&mx, &my);
                Vec2 p = WindowToLogical({static_cast<float>(mx), static_cast<float>(my)});
                out.push_back(Event(DisplayEventType::Wheel, p, 0, e.wheel.preciseY));
                break;
            }
            case SDL_TEXTINPUT:
                out.push_back(Event(DisplayEventType::Text, {}, 0, 0, e.text.text));
                break;
            case SDL_WINDOWEVENT:
                if (e.window.event == SDL_WINDOWEVENT_FOCUS_GAINED)
                    out.push_back(Event(DisplayEventType::FocusGained, {}));
                if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST)
                    out.push_back(Event(DisplayEventType::FocusLost, {}));
                // SIZE_CHANGED also covers sizes set by the program or the system. Tracking on
                // each of these events keeps the last normal rectangle ready for when the window
                // is maximised or minimised.
                if (e.window.event == SDL_WINDOWEVENT_MOVED || e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED ||
                    e.window.event == SDL_WINDOWEVENT_MAXIMIZED || e.window.event == SDL_WINDOWEVENT_RESTORED)
                    impl_->TrackPlacement();
                if (e.window.event == SDL_WINDOWEVENT_MINIMIZED) {
                    // A game in the background may be ended without a close: keep the place now.
                    if (impl_->config.rememberPlacement) impl_->placement.Save();
                    // Remembered so that the check after the loop can notice a return that came
                    // without any of the events handled below.
                    impl_->minimised = true;
                    out.push_back(Event(DisplayEventType::Minimized, {}));
                }
                // Some window managers bring a minimised window back maximised or just shown,
                // without a restore.
                if (e.window.event == SDL_WINDOWEVENT_RESTORED || e.window.event == SDL_WINDOWEVENT_MAXIMIZED ||
                    e.window.event == SDL_WINDOWEVENT_SHOWN) {
                    // Restored is sent whether or not the window had been minimised, for example
                    // when it is first shown or maximised, so receivers must accept one without a
                    // preceding Minimized.
                    impl_->minimised = false;
                    out.push_back(Event(DisplayEventType::Restored, {}));
                }
                if (e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED)
                    out.push_back(Event(DisplayEventType::Resized, {}));
                break;
            // These two app events come from mobile systems. They do not touch the minimised flag,
            // so the check after the loop plays no part in them.
            case SDL_APP_WILLENTERBACKGROUND:
                out.push_back(Event(DisplayEventType::Minimized, {}));
                break;
            case SDL_APP_DIDENTERFOREGROUND:
                out.push_back(Event(DisplayEventType::Restored, {}));
                break;
            default:
                break;
        }
    }
    // A missed return would leave the game paused for good: the window's own state decides.
    if (impl_->minimised && !(SDL_GetWindowFlags(impl_->window) & (SDL_WINDOW_MINIMIZED | SDL_WINDOW_HIDDEN))) {
        // Clearing the flag makes this fire once. The window events above clear it too, so a
        // return they reported is not repeated here.
        impl_->minimised = false;
        out.push_back(Event(DisplayEventType::Restored, {}));
    }
}

void Display::BeginFrame(Color background) {
    // Counted at the start, so during the first frame the number is already one above its initial
    // value.
    ++impl_->frame;
    // A resized window gets a new surface, which SDL's renderer takes up as well.
    if (impl_->softwareWindow) impl_->surface = SDL_GetWindowSurface(impl_->window);
    SDL_Renderer* r = impl_->renderer;
    // A clip rectangle left over from the previous frame would cut off the background fill.
    SDL_RenderSetClipRect(r, nullptr);
    Rgba8 bg = Rgba8::From(background);
    Rect vp = impl_->Viewport();
    Vec2 out = impl_->OutputSize();
    // Clears the whole output to black only when the picture leaves part of it uncovered; the fill
    // below then paints the picture area.
    if (vp.w < out.x || vp.h < out.y) {  // bars
        SDL_SetRenderDrawColor(r, 0, 0, 0, 255);
        SDL_RenderClear(r);
    }
    SDL_FRect rect{vp.x, vp.y, vp.w, vp.h};
    // Without blending the fill replaces the old pixels, so a background with alpha below 1 does
    // not let the previous frame show through.
    SDL_SetRenderDrawBlendMode(r, SDL_BLENDMODE_NONE);
    SDL_SetRenderDrawColor(r, bg.r, bg.g, bg.b, bg.a);
    SDL_RenderFillRectF(r, &rect);
    SDL_SetRenderDrawBlendMode(r, SDL_BLENDMODE_BLEND);
}

void Display::EndFrame() {
    if (impl_->window) {
        // The copy has to be taken before presenting, because the back buffer's contents are
        // undefined afterwards.
        if (impl_->keepFrames) impl_->lastFrame = impl_->Capture();
        SDL_RenderPresent(impl_->renderer);
    } else {
        // Nothing is presented off-screen, but SDL batches draw calls; flushing makes it carry
        // them out on the surface.
        SDL_RenderFlush(impl_->renderer);
    }
}

uint64_t Display::frame() const {
    return impl_->frame;
}
void Display::SetKeepFrames(bool keep) {
    impl_->keepFrames = keep;
}

Image Display::ReadPixels() const {
    // EndFrame refreshes this copy only while frames are kept. After keeping is switched off, it
    // goes on returning the last one taken.
    if (impl_->window) return impl_->lastFrame;
    // Reads the surface as it stands, so a call between BeginFrame and EndFrame returns a partly
    // drawn frame.
    return impl_->Capture();
}

bool Display::SaveScreenshot(const std::filesystem::path& path, std::string* error) const {
    Image frame = ReadPixels();
    // A windowed display that has kept no frame ends up here, and so does a headless one whose
    // pixels could not be read.
    if (frame.empty()) {
        if (error) {
            *error = path.string() + ": no frame to save" +
                     (impl_->window ? " (keep frames before the frame is drawn)" : "");
        }
        return false;
    }
    return frame.SavePng(path, error);
}

}  // namespace engine
