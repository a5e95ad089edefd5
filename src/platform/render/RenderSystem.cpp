/*
 * Runs each display frame from window events to finished picture. BeginFrame gathers the events,
 * and Render calls DrawNow, which rebuilds the draw list from the scenes, opens the display frame,
 * draws the list and the overlay, and closes the frame. Collect lets Drawable components add their
 * own items and turns other skeletons into image items through AddSkeleton. The newest
 * RenderSystem is the current one, which Screen asks for its size.
 */
#include "platform/render/RenderSystem.h"
#include "platform/ContentFolder.h"

#include <unordered_map>

#include "platform/Engine.h"
#include "platform/Log.h"
#include "platform/Time.h"
#include "platform/render/Camera.h"
#include "platform/render/Drawable.h"
#include "platform/render/Screen.h"
#include "platform/render/SortingGroup.h"
#include "platform/render/Sprites.h"
#include "platform/scene/SceneManager.h"
#include "platform/skeleton/SkeletonGraphic.h"

namespace engine {

// The display is opened first, so the constructor can rely on having one. The constructor is
// private, which is why make_unique is not used.
std::unique_ptr<RenderSystem> RenderSystem::Create(const RenderConfig& config, std::string* error) {
    std::unique_ptr<Display> display = Display::Create(config.display, error);
    if (!display) return nullptr;
    return std::unique_ptr<RenderSystem>(new RenderSystem(config, std::move(display)));
}

RenderSystem::RenderSystem(RenderConfig config, std::unique_ptr<Display> display)
    : config_(std::move(config)), display_(std::move(display)) {
    // The renderer is built on the display. The header declares display_ before renderer_, so the
    // renderer is destroyed first.
    renderer_ = std::make_unique<Renderer>(*display_);
    renderer_->RegisterDefaultFonts(ContentFolder::Path());
    if (config_.loadContentSprites) {
        const AtlasLoadResult& loaded = Sprites::LoadContent(config_.spriteCache);
        for (const std::string& e : loaded.errors) Log::Error("Sprites: ", e);
    }
    current_ = this;
}

RenderSystem::~RenderSystem() {
    // A newer system may have taken the place already; it must stay current when an older one
    // goes.
    if (current_ == this) current_ = nullptr;
}

RenderSystem* RenderSystem::Current() {
    return current_;
}

void RenderSystem::BeginFrame() {
    events_.clear();
    display_->PollEvents(events_);
    // Injected events follow the window's own and are delivered once. They pass through the loop
    // below too, so an injected Quit also stops the engine.
    events_.insert(events_.end(), injected_.begin(), injected_.end());
    injected_.clear();
    for (const DisplayEvent& e : events_) {
        if (e.type == DisplayEventType::Quit) {
            if (Engine* engine = Engine::TryCurrent()) engine->Quit();
        }
    }
}

void RenderSystem::Render() {
    if (config_.drawEveryFrame) DrawNow();
}

namespace {

void AddSkeleton(DrawList& list, const SkeletonAnimation& skeleton, const DrawContext& context,
                 std::vector<SkeletonDrawItem>& items) {
    const auto* graphic = dynamic_cast<const SkeletonGraphic*>(&skeleton);
    // Under a UI canvas the canvas draws the picture in its own order.
    if (graphic && graphic->canvasFrame == Time::frameCount()) return;
    // The caller's buffer is reused from skeleton to skeleton, so it has to be emptied first.
    items.clear();
    if (graphic) {
        graphic->CollectScreenDrawItems(items);
    } else {
        skeleton.CollectWorldDrawItems(items);
    }
    if (items.empty()) return;
    DrawParams p;
    p.space = graphic ? DrawSpace::Screen : DrawSpace::World;
    p.layer = SortingLayers::Resolve(skeleton.sortingLayerName);
    p.order = skeleton.sortingOrder;
    // Collect counts its group ids up from 1, so the top bit set below keeps a skeleton's own
    // group apart from those.
    p.group = context.group;
    p.z = skeleton.transform().worldZ();
    // A skeleton's parts keep its draw order: they share one sorting group of their own unless
    // the skeleton already sits in one.
    if (p.group.id == 0) p.group = {skeleton.id().index | 0x80000000u, p.layer, p.order, p.z};
    for (const SkeletonDrawItem& it : items) {
        SpritePtr sprite = Sprites::Find(it.sprite);
        // A part whose sprite is not found is left out, and the other parts are still drawn.
        if (!sprite) continue;
        Vec2 size = sprite->pixelSize;  // art pixels, the skeleton's own units
        p.color = it.color;
        ImageOptions image;
        if (graphic && graphic->silhouette) {
            // The part's alpha is multiplied in, so a faded part stays faded in the silhouette.
            p.color = graphic->silhouetteColor * Color(1, 1, 1, it.color.a);
            image.silhouette = true;
        }
        if (graphic) {
            // Screen items are y down; the item's matrix takes y-up art pixels.
            p.transform = it.world * Mat3{1, 0, 0, -1, 0, 0};
            // With pivot.y 0.25 and height 40 the rectangle runs from -30 to 10; the flip above
            // turns that into 30 above the pivot and 10 below, as in the world branch.
            list.AddImage(sprite.get(), {-it.pivot.x * size.x, -(1 - it.pivot.y) * size.y, size.x, size.y}, p,
                          image);
        } else {
            p.transform = it.world;
            list.AddImage(sprite.get(), {-it.pivot.x * size.x, -it.pivot.y * size.y, size.x, size.y}, p,
                          image);
        }
    }
}

}  // namespace

void RenderSystem::Collect() {
    list_.Clear();
    DrawContext context;
    context.screenSize = display_->logicalSize();
    context.frame = display_->frame();
    std::unordered_map<const SortingGroup*, uint32_t> groupIds;
    std::vector<SkeletonDrawItem> skeletonItems;
    for (SceneObject* root : SceneManager::LoadedRootObjects()) {
        root->ForEachInTree(
            [&](SceneObject& object) {
                bool found = false;
                for (size_t i = 0; i < object.componentCount(); ++i) {
                    Component* c = object.GetComponentAt(i);
                    if (!c->isActiveAndEnabled()) continue;
                    const auto* drawable = dynamic_cast<const Drawable*>(c);
                    // Drawable is tested first, so a skeleton that is also a Drawable goes through
                    // its own Draw and is not added twice.
                    const auto* skeleton = drawable ? nullptr : dynamic_cast<const SkeletonAnimation*>(c);
                    if (!drawable && !skeleton) continue;
                    // The group is looked up once per object, at its first component that draws.
                    // Objects with nothing to draw skip the search, and the reset keeps the
                    // previous object's group from leaking in.
                    if (!found) {
                        found = true;
                        context.group = {};
                        if (const SortingGroup* g = object.GetComponentInParent<SortingGroup>()) {
                            // Ids last for one Collect: the first group met gets 1, the next 2,
                            // and 0 stays free for "no group". Objects under the same group find
                            // the same id again.
                            auto [it, added] =
                                groupIds.try_emplace(g, static_cast<uint32_t>(groupIds.size() + 1));
                            context.group = {it->second, SortingLayers::Resolve(g->sortingLayerName),
                                             g->sortingOrder, g->transform().worldZ()};
                        }
                    }
                    if (drawable) {
                        drawable->Draw(list_, context);
                    } else {
                        AddSkeleton(list_, *skeleton, context, skeletonItems);
                    }
                }
            },
            false);
    }
}

void RenderSystem::DrawNow() {
    Collect();
    Camera* camera = Camera::main();
    CameraView view;
    view.screenSize = display_->logicalSize();
    Color background = Color::Black();
    // Without a camera the background stays black.
    if (camera) {
        view = camera->view();
        background = camera->backgroundColor;
    }
    display_->BeginFrame(background);
    // Without a camera only screen items are drawn.
    renderer_->Draw(list_, camera ? &view : nullptr);
    // Called after the scene and before EndFrame, so the overlay lands on top in the same frame.
    if (overlay_) overlay_();
    display_->EndFrame();
}

Image RenderSystem::ReadPixels() const {
    return display_->ReadPixels();
}

bool RenderSystem::SaveScreenshot(const std::filesystem::path& path, std::string* error) const {
    return display_->SaveScreenshot(path, error);
}

// Without a render system a fixed size is returned, so callers need no check of their own.
// Fractions are cut off: 450.7 gives 450.
int Screen::width() {
    RenderSystem* r = RenderSystem::Current();
    return r ? static_cast<int>(r->display().logicalSize().x) : 450;
}

int Screen::height() {
    RenderSystem* r = RenderSystem::Current();
    return r ? static_cast<int>(r->display().logicalSize().y) : 975;
}

}  // namespace engine
