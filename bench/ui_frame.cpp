// One interface frame: a screen with a top bar, a panel of buttons and a scroll list of 60 cells
// (a picture, a label and a button each, about 250 elements), laid out, touched and turned into
// draw items. Goal: under 1 ms per frame, so the interface never shows in the frame budget.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "platform/Engine.h"
#include "platform/Log.h"
#include "platform/input/Input.h"
#include "platform/ui/UI.h"

namespace {

using namespace engine;
using namespace engine::ui;

RectTransform* Box(SceneObject* parent, Rect r) {
    auto* rt = SceneObject::Create("box", parent)->AddComponent<RectTransform>();
    rt->SetAnchors({0, 1}, {0, 1});
    rt->SetPivot({0.5f, 0.5f});
    rt->SetSizeDelta({r.w, r.h});
    rt->SetAnchoredPosition({r.x + r.w * 0.5f, -(r.y + r.h * 0.5f)});
    return rt;
}

void Label(SceneObject* parent, std::string text) {
    auto* rt = SceneObject::Create("label", parent)->AddComponent<RectTransform>();
    rt->Stretch();
    rt->gameObject().AddComponent<Text>()->SetText(std::move(text));
}

struct Screen {
    std::unique_ptr<Engine> engine;
    UISystem* ui = nullptr;
    ScrollRect* list = nullptr;

    explicit Screen(bool withUI = true) {
        Log::SetStderr(false);
        engine = std::make_unique<Engine>();
        engine->AddSystem(std::make_unique<InputSystem>());
        if (withUI) ui = &engine->AddSystem(std::make_unique<UISystem>());
        SceneObject* root = SceneObject::Create("canvas");
        root->AddComponent<Canvas>();
        for (int i = 0; i < 4; ++i) {
            RectTransform* b = Box(root, {10.0f + i * 110, 10, 100, 50});
            b->gameObject().AddComponent<ui::Image>();
            b->gameObject().AddComponent<Button>();
            Label(&b->gameObject(), "Button " + std::to_string(i));
        }
        RectTransform* view = Box(root, {10, 80, 430, 800});
        view->gameObject().AddComponent<ui::Image>();
        list = view->gameObject().AddComponent<ScrollRect>();
        auto* content = SceneObject::Create("content", &view->gameObject())->AddComponent<RectTransform>();
        content->SetAnchors({0, 1}, {1, 1});
        content->SetPivot({0.5f, 1});
        content->SetSizeDelta({0, 0});
        content->SetAnchoredPosition({0, 0});
        auto* grid = content->gameObject().AddComponent<GridLayoutGroup>();
        grid->cellSize = {200, 90};
        grid->spacing = {10, 10};
        content->gameObject().AddComponent<ContentSizeFitter>();
        list->content = content;
        for (int i = 0; i < 60; ++i) {
            RectTransform* cell = Box(&content->gameObject(), {0, 0, 200, 90});
            cell->gameObject().AddComponent<ui::Image>();
            cell->gameObject().AddComponent<Button>();
            RectTransform* icon = Box(&cell->gameObject(), {10, 10, 70, 70});
            icon->gameObject().AddComponent<ui::Image>();
            Label(&cell->gameObject(), "Cell " + std::to_string(i));
        }
        engine->RunFrame();
    }
    ~Screen() {
        engine.reset();
        Log::SetStderr(true);
    }
};

void BM_InterfaceFrame(benchmark::State& state) {
    Screen screen;
    int frame = 0;
    for (auto _ : state) {
        // A finger dragging the list up and down keeps layout, routing and clipping busy.
        float y = 600 + 150 * static_cast<float>((frame / 30) % 2 ? 1 : -1) * (frame % 30) / 30.0f;
        if (frame % 60 == 0) Input::InjectTouchDown({220, 600});
        Input::InjectTouchMove({220, y});
        if (frame % 60 == 59) Input::InjectTouchUp({220, y});
        ++frame;
        screen.engine->RunFrame();
        benchmark::DoNotOptimize(screen.ui->drawList().size());
    }
    state.counters["items"] = static_cast<double>(screen.ui->drawList().size());
}
BENCHMARK(BM_InterfaceFrame)->Unit(benchmark::kMicrosecond);

// The same screen's frame without the UISystem: what the engine's own update of the objects costs.
void BM_SameObjectsWithoutInterface(benchmark::State& state) {
    Screen screen(false);
    for (auto _ : state) screen.engine->RunFrame();
}
BENCHMARK(BM_SameObjectsWithoutInterface)->Unit(benchmark::kMicrosecond);

}  // namespace
