/*
 * Draws the debug options with Dear ImGui on top of the game and splits input between the two.
 * BeginFrame sorts the frame's events, copying what the panel needs to a queue; Update watches the
 * toggle key; LateUpdate feeds the queue, builds the window and then runs the chosen actions; the
 * render overlay draws the result. Sorting relies on the window rectangle and keyboard wish left
 * by the last built frame. Dear ImGui works in output pixels while events and the public
 * rectangles are in logical units, so positions are converted both ways.
 */
#include "platform/debug/DebugPanel.h"

#include <imgui.h>
#include <imgui_impl_sdlrenderer.h>

#include <algorithm>
#include <functional>
#include <set>

#include "platform/Log.h"
#include "platform/Time.h"
#include "platform/debug/DebugOptions.h"
#include "platform/input/Input.h"
#include "platform/render/RenderSystem.h"
#include "platform/render/detail/DisplayImpl.h"

namespace engine {

namespace {

// The display's key names of the keys a text field uses.
struct KeyName {
    std::string_view name;
    ImGuiKey key;
};
constexpr KeyName kKeys[] = {
    {"Tab", ImGuiKey_Tab},           {"Left", ImGuiKey_LeftArrow},   {"Right", ImGuiKey_RightArrow},
    {"Up", ImGuiKey_UpArrow},        {"Down", ImGuiKey_DownArrow},   {"PageUp", ImGuiKey_PageUp},
    {"PageDown", ImGuiKey_PageDown}, {"Home", ImGuiKey_Home},        {"End", ImGuiKey_End},
    {"Insert", ImGuiKey_Insert},     {"Delete", ImGuiKey_Delete},    {"Backspace", ImGuiKey_Backspace},
    {"Space", ImGuiKey_Space},       {"Return", ImGuiKey_Enter},     {"Keypad Enter", ImGuiKey_KeyPadEnter},
    {"A", ImGuiKey_A},               {"C", ImGuiKey_C},              {"V", ImGuiKey_V},
    {"X", ImGuiKey_X},               {"Y", ImGuiKey_Y},              {"Z", ImGuiKey_Z},
};

// Index in io.KeysDown of a key; 0 is unused.
int KeyIndex(std::string_view name) {
    // The + 1 must match the KeyMap filled in the constructor; it leaves 0 free to mean a key that
    // is not in the table.
    for (const KeyName& k : kKeys) {
        if (k.name == name) return k.key + 1;
    }
    return 0;
}

bool IsPointer(DisplayEventType t) {
    return t == DisplayEventType::PointerDown || t == DisplayEventType::PointerMove ||
           t == DisplayEventType::PointerUp || t == DisplayEventType::Wheel;
}

Display* CurrentDisplay() {
    RenderSystem* render = RenderSystem::Current();
    return render ? &render->display() : nullptr;
}

// Maps the two corners back and rebuilds the size from them. With a plain scale of 2, a device
// rectangle at 20,40 of size 200x100 becomes 10,20 of size 100x50. Without a display the rectangle
// is returned unchanged.
Rect ToLogical(const Rect& device) {
    Display* display = CurrentDisplay();
    if (!display) return device;
    Mat3 inv = display->LogicalToOutput().Inverse();
    Vec2 a = inv.Apply(device.Min()), b = inv.Apply(device.Max());
    return {a.x, a.y, b.x - a.x, b.y - a.y};
}

}  // namespace

DebugPanel::DebugPanel() {
    if (current_) Log::Error("DebugPanel: a second panel replaces the first");
    current_ = this;
    IMGUI_CHECKVERSION();
    ImGui::CreateContext();
    ImGuiIO& io = ImGui::GetIO();
    // No imgui.ini or log beside the game: the panel keeps no files.
    io.IniFilename = nullptr;
    io.LogFilename = nullptr;
    // Each Dear ImGui key gets the KeysDown slot one above its own number, the same rule as
    // KeyIndex.
    for (int k = 0; k < ImGuiKey_COUNT; ++k) io.KeyMap[k] = k + 1;
    ImGui::StyleColorsDark();
    ImGui::GetStyle().Alpha = 0.95f;
    RenderSystem* render = RenderSystem::Current();
    // Without a renderer backendReady_ stays as it was declared and no overlay is installed, while
    // the context still exists for the destructor to free.
    if (render && render->display().impl().renderer) {
        backendReady_ = ImGui_ImplSDLRenderer_Init(render->display().impl().renderer);
        render->SetOverlay([this] { DrawOverlay(); });
    }
    if (!backendReady_) Log::Error("DebugPanel: no renderer to draw on; the panel stays hidden");
}

DebugPanel::~DebugPanel() {
    // The overlay captures this, so it is removed before anything it draws with is torn down.
    if (RenderSystem* render = RenderSystem::Current()) render->SetOverlay({});
    if (backendReady_) ImGui_ImplSDLRenderer_Shutdown();
    ImGui::DestroyContext();
    // A newer panel may have taken over current_; then it is left alone.
    if (current_ == this) current_ = nullptr;
}

void DebugPanel::SetOpen(bool open) {
    if (open == open_) return;
    // Without a working backend a request to open leaves the panel closed.
    open_ = open && backendReady_;
    Log::Info("Debug options panel ", open_ ? "open" : "closed");
    // A panel that comes back starts with nothing held.
    framed_ = false;
    panelOwnsMouse_ = false;
    wantsKeyboard_ = false;
    queue_.clear();
    // These rectangles belong to the last built window; until the next Build there is no window to
    // hit.
    window_.reset();
    optionRects_.clear();
    // Releases still in the queue were just dropped, so held buttons and keys are let go by hand.
    ImGuiIO& io = ImGui::GetIO();
    std::fill(std::begin(io.MouseDown), std::end(io.MouseDown), false);
    std::fill(std::begin(io.KeysDown), std::end(io.KeysDown), false);
}

std::optional<Rect> DebugPanel::windowRect() const {
    if (!open_ || !window_) return std::nullopt;
    return ToLogical(*window_);
}

std::optional<Rect> DebugPanel::OptionRect(std::string_view name) const {
    if (!open_) return std::nullopt;
    auto it = optionRects_.find(std::string(name));
    if (it == optionRects_.end()) return std::nullopt;
    return ToLogical(it->second);
}

bool DebugPanel::OverWindow(Vec2 logical) const {
    // Before the first Build after opening there is no rectangle, so nothing counts as over the
    // window.
    std::optional<Rect> r = windowRect();
    return r && r->Contains(logical);
}

void DebugPanel::BeginFrame() {
    TakeEvents();
}

// Sorts the frame's window events: the panel's are queued for it and taken from the game.
void DebugPanel::TakeEvents() {
    RenderSystem* render = RenderSystem::Current();
    if (!render) return;
    std::vector<DisplayEvent>& events = render->events();
    std::vector<DisplayEvent> kept;
    kept.reserve(events.size());
    for (DisplayEvent& e : events) {
        // Whether the panel takes this event away from the game; the queue gets its copy either
        // way.
        bool panels = false;
        if (open_ && IsPointer(e.type)) {
            // Queued even when the game keeps the event, so Dear ImGui follows the pointer outside
            // its window and sees clicks there.
            queue_.push_back(e);
            // Buttons 0 and 1 both count as the left button or a touch.
            bool left = e.button <= 1;
            if (e.type == DisplayEventType::PointerDown && left) {
                // A press over the window makes the panel the owner until release, even if the
                // pointer leaves the window. A press while the game still holds a touch does not.
                if (!gameOwnsTouch_ && OverWindow(e.position)) panelOwnsMouse_ = true;
                panels = panelOwnsMouse_;
            } else if (e.type == DisplayEventType::PointerUp && left) {
                // The release goes to whoever got the press, so ownership is read before it is
                // cleared.
                panels = panelOwnsMouse_;
                panelOwnsMouse_ = false;
            } else {
                // Moves, wheel and other buttons follow the owner of the press; with no owner, the
                // place of the pointer decides. A drag begun in the game stays with the game when
                // it crosses the window.
                panels = panelOwnsMouse_ || (!gameOwnsTouch_ && OverWindow(e.position));
            }
        } else if (open_ && (e.type == DisplayEventType::KeyDown || e.type == DisplayEventType::KeyUp ||
                             e.type == DisplayEventType::Text)) {
            queue_.push_back(e);
            // Keys are withheld from the game only while a text field is in use, and the toggle
            // key not even then.
            panels = wantsKeyboard_ && e.key != kToggleKey;
        }
        // Tracked while the panel is closed too, so a touch begun before it opens still belongs to
        // the game.
        if (!panels && e.button <= 1) {
            if (e.type == DisplayEventType::PointerDown) gameOwnsTouch_ = true;
            if (e.type == DisplayEventType::PointerUp) gameOwnsTouch_ = false;
        }
        if (!panels) kept.push_back(std::move(e));
    }
    events = std::move(kept);
}

void DebugPanel::Update() {
    if (Input::KeyDown(kToggleKey)) SetOpen(!open_);
}

// Hands the queued events to Dear ImGui, one button or key transition each per frame.
void DebugPanel::FeedQueued() {
    // Dear ImGui sees only the state at the start of its frame, so a press and release fed
    // together would cancel out. If both arrive in one frame, the press is fed now and the release
    // stops the loop, to be fed in the next frame.
    ImGuiIO& io = ImGui::GetIO();
    Display* display = CurrentDisplay();
    Mat3 toDevice = display ? display->LogicalToOutput() : Mat3::Identity();
    std::set<int> changed;  // buttons (negative) and keys that moved this frame
    size_t used = 0;
    for (; used < queue_.size(); ++used) {
        const DisplayEvent& e = queue_[used];
        if (e.type == DisplayEventType::PointerDown || e.type == DisplayEventType::PointerUp) {
            // Event button 3 becomes Dear ImGui's button 1 (right), and other high numbers become
            // 2 (middle).
            int button = e.button <= 1 ? 0 : e.button == 3 ? 1 : 2;
            // -1 - button gives -1 to -3, clear of the key indices, which start at 1. Stopping
            // here, and not skipping the one event, keeps the later events in order.
            if (changed.contains(-1 - button)) break;
            changed.insert(-1 - button);
            Vec2 p = toDevice.Apply(e.position);
            io.MousePos = ImVec2(p.x, p.y);
            io.MouseDown[button] = e.type == DisplayEventType::PointerDown;
        } else if (e.type == DisplayEventType::PointerMove) {
            Vec2 p = toDevice.Apply(e.position);
            io.MousePos = ImVec2(p.x, p.y);
        } else if (e.type == DisplayEventType::Wheel) {
            // Added up, since several wheel events may be fed in one frame.
            io.MouseWheel += e.wheel;
        } else if (e.type == DisplayEventType::Text) {
            io.AddInputCharactersUTF8(e.key.c_str());
        } else {
            bool down = e.type == DisplayEventType::KeyDown;
            // Modifiers are not in kKeys and are set directly, outside the limit of one transition
            // per frame.
            if (e.key == "Left Ctrl" || e.key == "Right Ctrl") io.KeyCtrl = down;
            if (e.key == "Left Shift" || e.key == "Right Shift") io.KeyShift = down;
            int k = KeyIndex(e.key);
            // A key without a slot still counts as used and leaves the queue.
            if (k == 0) continue;
            if (changed.contains(k)) break;
            changed.insert(k);
            io.KeysDown[k] = down;
        }
    }
    // What was not fed stays at the front, ahead of the events the next frame appends.
    queue_.erase(queue_.begin(), queue_.begin() + static_cast<std::ptrdiff_t>(used));
}

void DebugPanel::LateUpdate() {
    // Cleared first, so an early return leaves the overlay nothing to draw.
    framed_ = false;
    if (!open_) return;
    Display* display = CurrentDisplay();
    if (!display) return;
    ImGuiIO& io = ImGui::GetIO();
    Vec2 out = display->outputSize();
    io.DisplaySize = ImVec2(std::max(out.x, 1.0f), std::max(out.y, 1.0f));
    // Dear ImGui needs a time step above zero, so a frame of no measured length counts as 1 ms.
    io.DeltaTime = std::max(Time::unscaledDeltaTime(), 1e-3f);
    Rect vp = display->viewport();
    // The text grows with the picture: a viewport 1440 pixels wide over a logical width of 720
    // gives 2. It does not shrink below 1.
    io.FontGlobalScale = std::max(1.0f, vp.w / std::max(display->logicalSize().x, 1.0f));
    // Input has to be in place before NewFrame, which reads it.
    FeedQueued();
    ImGui_ImplSDLRenderer_NewFrame();
    ImGui::NewFrame();
    bool keepOpen = true;
    std::vector<std::function<void()>> actions = Build(keepOpen);
    ImGui::Render();
    framed_ = true;
    // Used by TakeEvents when it sorts the next events.
    wantsKeyboard_ = io.WantTextInput;
    // After the frame is built: an option may reload the scene or install options again.
    for (auto& action : actions) action();
    // Closing comes last, so actions chosen in this frame still run; it also clears framed_, so
    // the frame just built is not drawn.
    if (!keepOpen) SetOpen(false);
}

// Lays out the window and returns the changes the user asked for instead of making them, because a
// setter that adds options could invalidate the list being walked. The display must exist, which
// LateUpdate has checked. keepOpen turns false when the close button is pressed.
std::vector<std::function<void()>> DebugPanel::Build(bool& keepOpen) {
    Display* display = CurrentDisplay();
    Rect vp = display->viewport();
    // At a scale of 2 the margin is 16, so a viewport 1440 wide gives a window 1408 wide.
    float margin = 8 * ImGui::GetIO().FontGlobalScale;
    // Set only when the window appears, so the user can move and resize it while it stays open.
    ImGui::SetNextWindowPos(ImVec2(vp.x + margin, vp.y + margin), ImGuiCond_Appearing);
    ImGui::SetNextWindowSize(ImVec2(vp.w - 2 * margin, vp.h * 0.6f), ImGuiCond_Appearing);
    std::vector<std::function<void()>> actions;
    // Filled again below, so options under a closed header have no rectangle.
    optionRects_.clear();
    if (ImGui::Begin("Debug options (F1)", &keepOpen, ImGuiWindowFlags_NoCollapse)) {
        for (const std::string& category : DebugOptions::Categories()) {
            // Keeps widget ids of different categories apart.
            ImGui::PushID(category.c_str());
            if (ImGui::CollapsingHeader(category.c_str(), ImGuiTreeNodeFlags_DefaultOpen)) {
                for (const DebugOption& o : DebugOptions::All()) {
                    if (o.category != category) continue;
                    const std::string name = o.name;
                    switch (o.kind) {
                        case DebugOption::Kind::Button:
                            // Goes through Press by name, so the option is looked up again when
                            // the action runs.
                            if (ImGui::Button(name.c_str())) actions.push_back([name] { DebugOptions::Press(name); });
                            break;
                        case DebugOption::Kind::Bool: {
                            // Read from the game every frame; the checkbox edits this local copy,
                            // and the action carries the new value and its own copy of the setter.
                            bool v = o.getBool && o.getBool();
                            if (ImGui::Checkbox(name.c_str(), &v) && o.setBool)
                                actions.push_back([set = o.setBool, v] { set(v); });
                            break;
                        }
                        case DebugOption::Kind::Int: {
                            int v = o.getInt ? o.getInt() : 0;
                            // Enter commits a typed number, so half-typed values do not reach the
                            // setter. The step buttons move by 1, or by 10 with Ctrl.
                            if (ImGui::InputInt(name.c_str(), &v, 1, 10, ImGuiInputTextFlags_EnterReturnsTrue) &&
                                o.setInt)
                                actions.push_back([set = o.setInt, v] { set(v); });
                            break;
                        }
                        case DebugOption::Kind::Choice: {
                            std::string current = o.getChoice ? o.getChoice() : std::string();
                            ImGui::TextUnformatted((name + ": " + current).c_str());
                            float rows = 5.5f * ImGui::GetTextLineHeightWithSpacing();
                            // Text after ## is part of the id but is not shown; the name is
                            // already in the line above. A width of -1 reaches almost to the right
                            // edge.
                            if (ImGui::BeginListBox(("##" + name).c_str(), ImVec2(-1, rows))) {
                                for (const std::string& choice : o.choices ? o.choices() : std::vector<std::string>{}) {
                                    bool selected = choice == current;
                                    if (ImGui::Selectable(choice.c_str(), selected) && o.setChoice)
                                        actions.push_back([set = o.setChoice, choice] { set(choice); });
                                    // Scrolls to the current choice only as the list appears,
                                    // leaving the user's own scrolling alone afterwards.
                                    if (selected && ImGui::IsWindowAppearing()) ImGui::SetScrollHereY();
                                }
                                ImGui::EndListBox();
                            }
                            break;
                        }
                    }
                    // These calls report the last item submitted, so they must directly follow the
                    // widget.
                    ImVec2 a = ImGui::GetItemRectMin(), b = ImGui::GetItemRectMax();
                    optionRects_[name] = {a.x, a.y, b.x - a.x, b.y - a.y};
                }
            }
            ImGui::PopID();
        }
    }
    // Read before End, while this is still the current window. End is called even when Begin
    // returned false, as Dear ImGui requires.
    ImVec2 pos = ImGui::GetWindowPos(), size = ImGui::GetWindowSize();
    window_ = Rect{pos.x, pos.y, size.x, size.y};
    ImGui::End();
    return actions;
}

void DebugPanel::DrawOverlay() {
    // The draw data comes from the last Render; without framed_, an old frame could be drawn after
    // the panel closed and opened again.
    if (open_ && framed_) ImGui_ImplSDLRenderer_RenderDrawData(ImGui::GetDrawData());
}

}  // namespace engine
