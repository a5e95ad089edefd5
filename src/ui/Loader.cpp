/*
 * Covers the screen while scenes change and uncovers it when the new one has loaded. Create builds
 * the cover, the bar and the text once, on an object that survives scene loads. FakeLoading moves
 * the bar part of the way on the splash scene, and LoadScene then starts the real load. Leaving
 * the splash scene fills the bar before the cover fades; other changes only fade. The routines
 * share the slider and the stored routine handles, so an old one is stopped before another takes
 * over the bar.
 */
#include "ui/Loader.h"

#include <algorithm>

#include "game/BaseScene.h"
#include "game/UiKit.h"
#include "platform/Application.h"
#include "platform/Engine.h"
#include "platform/Log.h"
#include "platform/Time.h"
#include "platform/render/Sprites.h"
#include "platform/scene/SceneManager.h"
#include "platform/scene/SceneObject.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Slider.h"
#include "platform/ui/Text.h"

namespace game {

namespace {

using engine::Color;
using engine::SceneObject;
using engine::Vec2;
using engine::ui::RectTransform;
using kit::At;
using kit::Label;

constexpr Color kCoverColour = Color::FromBytes(38, 64, 104);

}  // namespace

Loader* Loader::Create() {
    // Building scene objects needs a running engine, so the result is null without one and the
    // caller has to check it.
    if (!engine::Engine::TryCurrent()) {
        engine::Log::Error("Loader::Create needs a current Engine");
        return nullptr;
    }
    SceneObject* root = SceneObject::Create("Loader");
    engine::SceneManager::DontDestroyOnLoad(*root);
    auto* canvas = root->AddComponent<engine::ui::Canvas>();
    canvas->sortingOrder = kSortingOrder;

    // The cover: a plain field with the title, catching every touch.
    RectTransform* cover = SceneObject::Create("splashBG", root)->AddComponent<RectTransform>();
    cover->Stretch();
    // The group's alpha applies to everything under the cover, so one value fades the field, the
    // title and the bar together.
    auto* group = cover->gameObject().AddComponent<engine::ui::CanvasGroup>();
    auto* field = cover->gameObject().AddComponent<engine::ui::Image>();
    field->SetColor(kCoverColour);
    field->raycastTarget = true;
    Label(At(&cover->gameObject(), "title", {0.5f, 0.36f}, {0, 0}, {420, 90}), engine::Application::productName.data(),
          56);

    // The bar with the running text above it, near the bottom; the text is left-aligned in a
    // box about its own width, so the dots grow to the right and the word stays put.
    RectTransform* progress = At(&cover->gameObject(), "objProgress", {0.5f, 1}, {0, -150}, {320, 90});
    SceneObject* bar = &At(&progress->gameObject(), "slider", {0.5f, 1}, {0, -18}, {300, 30})->gameObject();
    RectTransform* track = At(bar, "track", {0.5f, 0.5f}, {0, 0}, {300, 30});
    kit::Fill(track, "ui/progress_back", true);
    RectTransform* area = SceneObject::Create("fillArea", bar)->AddComponent<RectTransform>();
    area->Stretch();
    area->SetOffsetMin({4, 4});
    area->SetOffsetMax({-4, -4});
    RectTransform* fill = SceneObject::Create("fill", &area->gameObject())->AddComponent<RectTransform>();
    fill->Stretch();
    kit::Fill(fill, "ui/progress_fill", true);
    auto* slider = bar->AddComponent<engine::ui::Slider>();
    slider->fillRect = engine::Ref<RectTransform>(fill);
    // Shown, not touched: a drag must not move the bar.
    slider->SetInteractable(false);
    // A slider that cannot be used is drawn in its disabled tint; white keeps the bar's own
    // colours.
    slider->disabledTint = Color::White();
    engine::ui::Text* text = Label(At(&progress->gameObject(), "txtLoading", {0.5f, 0}, {12, 24}, {140, 40}),
                                   "Loading", 28);
    text->alignH = engine::TextAlignH::Left;

    auto* loader = root->AddComponent<Loader>();
    loader->splashBG = engine::Ref<engine::ui::CanvasGroup>(group);
    loader->objProgress = engine::Ref<SceneObject>(&progress->gameObject());
    loader->slider = engine::Ref<engine::ui::Slider>(slider);
    loader->txtLoading = engine::Ref<engine::ui::Text>(text);
    // The bar stays hidden until FakeLoading, or a load that leaves the splash scene, shows it.
    progress->gameObject().SetActive(false);
    return loader;
}

bool Loader::isShowing() const {
    return gameObject().activeInHierarchy();
}

// Both the static scene name and the live scene object must match, since they need not change at
// the same moment. The cover must be gone as well; having no loader at all counts as uncovered.
bool Loader::IsSceneReady(SceneName scene) {
    BaseScene* current = BaseScene::Instance();
    if (BaseScene::currentSceneName != scene || !current || current->sceneName != scene) return false;
    Loader* loader = Instance();
    return !loader || !loader->isShowing();
}

void Loader::OnEnable() {
    // Each time the loader is shown again the bar starts from empty, without telling listeners of
    // the slider.
    if (auto* s = slider.Get()) s->SetValueWithoutNotify(0);
}

void Loader::FakeLoading() {
    gameObject().SetActive(true);
    // The last fade left alpha at 0, so the cover has to be made opaque again.
    if (auto* cover = splashBG.Get()) cover->alpha = 1;
    if (SceneObject* progress = objProgress.Get()) progress->SetActive(true);
    // A second call while the first is running must not leave two routines moving the same bar.
    StopRoutine(fakeRoutine_);
    fakeRoutine_ = StartRoutine(MoveSlider(kFakeProgress, kFakeSeconds, false));
    StopRoutine(txtLoadingRoutine);
    txtLoadingRoutine = StartRoutine(IE_TextLoading());
}

engine::Routine Loader::IE_TextLoading() {
    static constexpr const char* kTexts[] = {"Loading", "Loading.", "Loading..", "Loading..."};
    if (auto* t = txtLoading.Get()) t->SetText(kTexts[0]);
    for (int i = 1;; ++i) {
        co_await engine::WaitSeconds(txtLoadingDelay);
        // The index wraps every four steps: step 3 shows three dots, step 4 the bare word again.
        // The routine ends at kTextSteps even if nothing stops it.
        if (i == kTextSteps) break;
        if (auto* t = txtLoading.Get()) t->SetText(kTexts[i % 4]);
    }
    // Clearing the handle tells RoutineLoadScene that there is no text routine left to stop.
    txtLoadingRoutine = {};
}

bool Loader::LoadScene(std::string_view sceneName) {
    // An unknown name is refused before anything is shown, so the current scene stays usable.
    if (!engine::SceneManager::IsRegistered(sceneName)) {
        engine::Log::Error("Loader: no scene named '", sceneName, "' to load");
        return false;
    }
    gameObject().SetActive(true);
    if (auto* cover = splashBG.Get()) cover->alpha = 1;
    if (SceneObject* progress = objProgress.Get())
        progress->SetActive(BaseScene::currentSceneName == SceneName::SplashScene);
    // Recorded before the routine starts, because the routine reads it after the load to choose
    // how to finish, when currentSceneName may already name the new scene.
    BaseScene::prevSceneName = BaseScene::currentSceneName;
    // The routine outlives this call, so it gets its own copy of the name instead of the view.
    StartRoutine(RoutineLoadScene(std::string(sceneName)));
    return true;
}

engine::Routine Loader::RoutineLoadScene(std::string sceneName) {
    std::shared_ptr<const engine::SceneLoad> load = engine::SceneManager::LoadSceneAsync(sceneName);
    while (load && !load->isDone()) co_await engine::NextFrame();
    if (BaseScene::prevSceneName != SceneName::SplashScene) {
        co_await FadeCover(kFadeSeconds);
    } else {
        // The fake movement is stopped first; MoveSlider then carries on from wherever the bar
        // stands.
        StopRoutine(fakeRoutine_);
        co_await MoveSlider(1, kFinishSeconds, true);
        if (txtLoadingRoutine) {
            StopRoutine(txtLoadingRoutine);
            txtLoadingRoutine = {};
        }
        co_await FadeCover(kSplashFadeSeconds);
    }
    // Hiding the object is what makes isShowing false, and so lets IsSceneReady succeed.
    gameObject().SetActive(false);
}

// Moves in a straight line from the current value: from 0.6 to 1 over 0.5 seconds, the bar stands
// at 0.8 after 0.25. The min keeps a long frame from passing the target. With zero seconds the
// loop is skipped and the value is set at once.
engine::Routine Loader::MoveSlider(float to, float seconds, bool realTime) {
    engine::ui::Slider* s = slider.Get();
    if (!s) co_return;
    const float from = s->value();
    for (float t = 0; t < seconds;) {
        co_await engine::NextFrame();
        t += realTime ? engine::Time::unscaledDeltaTime() : engine::Time::deltaTime();
        // The slider may be destroyed while the routine waits for a frame, so it is fetched again
        // after each wait.
        if (!(s = slider.Get())) co_return;
        s->SetValueWithoutNotify(from + (to - from) * std::min(t / seconds, 1.0f));
    }
    if ((s = slider.Get())) s->SetValueWithoutNotify(to);
}

engine::Routine Loader::FadeCover(float seconds) {
    for (float t = 0; t < seconds;) {
        co_await engine::NextFrame();
        // Unscaled time lets the cover fade even when game time is stopped.
        t += engine::Time::unscaledDeltaTime();
        if (auto* cover = splashBG.Get()) cover->alpha = 1 - std::min(t / seconds, 1.0f);
    }
    if (auto* cover = splashBG.Get()) cover->alpha = 0;
}

void Loader::RemapRefs(const engine::RefRemap& remap) {
    remap.Remap(splashBG);
    remap.Remap(objProgress);
    remap.Remap(slider);
    remap.Remap(txtLoading);
}

}  // namespace game
