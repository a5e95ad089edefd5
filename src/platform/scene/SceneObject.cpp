/*
 * Runs the scene tree: ordered child lists, lazily cached transforms, and the cascades that
 * activate, disable, copy and free objects. A move goes through Lifecycle in a fixed order: Unlink
 * takes the owning pointer out, LinkUnder puts it in its new place and marks transforms dirty,
 * then Refresh recomputes active flags and runs callbacks. Destruction has two steps, BeginDestroy
 * at once and FreeNow later if there is a World to queue it. Cascades share two static vectors:
 * nested ones stack up on Scratch, but NodeStack is cleared at each use, so its contents must not
 * be needed across a callback.
 */
#include "platform/scene/SceneObject.h"

#include <algorithm>
#include <cassert>
#include <exception>

#include "platform/Log.h"
#include "platform/scene/Scene.h"
#include "platform/scene/World.h"

namespace engine {

// ============================== ChildList ==============================
namespace detail {

// slot_ is the raw index in items_, holes included; Take and IndexOf depend on it.
void ChildList::Append(std::unique_ptr<SceneObject> o) {
    o->slot_ = static_cast<uint32_t>(items_.size());
    items_.push_back(std::move(o));
}

// Closes holes in order and renumbers slot_: [A, null, C] becomes [A, C] with C in slot 1. It does
// nothing while walkDepth is above 0, since a walk by raw index would miss objects that slide
// down.
void ChildList::Compact() const {
    if (holes_ == 0 || walkDepth > 0) return;
    size_t w = 0;
    for (size_t r = 0; r < items_.size(); ++r) {
        if (!items_[r]) continue;
        if (w != r) items_[w] = std::move(items_[r]);
        items_[w]->slot_ = static_cast<uint32_t>(w);
        ++w;
    }
    items_.resize(w);
    holes_ = 0;
}

// Hands ownership to the caller and leaves a null hole, so the other objects keep their slots.
// Taking the last item also pops the holes just before it, so the list does not end in a hole.
std::unique_ptr<SceneObject> ChildList::Take(SceneObject* o) {
    size_t idx = o->slot_;
    assert(idx < items_.size() && items_[idx].get() == o);
    std::unique_ptr<SceneObject> p = std::move(items_[idx]);
    if (idx + 1 == items_.size()) {
        items_.pop_back();
        while (!items_.empty() && !items_.back()) {
            items_.pop_back();
            --holes_;
        }
    } else {
        // 17 holes in 33 slots trigger the squeeze (34 > 33); 16 holes do not, however short the
        // list.
        ++holes_;
        // Squeeze once holes dominate, so removal stays O(1) amortised.
        if (holes_ > 16 && holes_ * 2 > items_.size()) Compact();
    }
    return p;
}

// Compact does nothing during a walk, so the fallback counts live entries: in [A, null, C], At(1)
// passes A, skips the hole and returns C. An index past the end gives nullptr.
SceneObject* ChildList::At(size_t liveIndex) const {
    Compact();
    if (holes_ == 0) return liveIndex < items_.size() ? items_[liveIndex].get() : nullptr;
    for (const auto& p : items_) {
        if (p && liveIndex-- == 0) return p.get();
    }
    return nullptr;
}

// Turns a raw slot into a live index: C in [A, null, C] has slot 2 but index 1.
size_t ChildList::IndexOf(const SceneObject* o) const {
    Compact();
    if (holes_ == 0) return o->slot_;
    size_t n = 0;
    for (size_t i = 0; i < o->slot_; ++i) n += items_[i] != nullptr;
    return n;
}

// liveIndex counts live objects; at or beyond their number the object goes to the end. Everything
// from the insertion point on has moved up by one, so those slots are rewritten.
void ChildList::Insert(size_t liveIndex, std::unique_ptr<SceneObject> o) {
    Compact();
    size_t raw = items_.size();
    size_t seen = 0;
    for (size_t i = 0; i < items_.size(); ++i) {
        if (!items_[i]) continue;
        if (seen++ == liveIndex) {
            raw = i;
            break;
        }
    }
    items_.insert(items_.begin() + static_cast<std::ptrdiff_t>(raw), std::move(o));
    for (size_t i = raw; i < items_.size(); ++i) {
        if (items_[i]) items_[i]->slot_ = static_cast<uint32_t>(i);
    }
}

// Takes each object off the list before destroying it, so code reached from its destructor does
// not find it there.
void ChildList::Clear() {
    while (!items_.empty()) {
        std::unique_ptr<SceneObject> last = std::move(items_.back());
        items_.pop_back();
        last.reset();
    }
    holes_ = 0;
}

}  // namespace detail

// ============================== Transform ==============================

void Transform::MarkDirty() {
    if (dirty_) return;  // a dirty node's subtree is dirty already
    dirty_ = true;
    owner_->ForEachChild([](SceneObject& c) { c.transform_.MarkDirty(); });
}

// Updates the ancestors first and then combines with the parent's cached values, so a clean node
// has clean ancestors. Children stay dirty until they are read themselves.
void Transform::Refresh() const {
    if (!dirty_) return;
    if (SceneObject* p = owner_->parent_) {
        const Transform& pt = p->transform_;
        pt.Refresh();
        world_ = pt.world_ * Mat3::TRS(localPosition_.xy(), localRotation_, localScale_.xy());
        // Depth is kept beside the 2D matrix: parent depth 2 and z scale 4 put a local z of 3 at
        // 14.
        worldZ_ = pt.worldZ_ + localPosition_.z * pt.worldScale_.z;
        worldRotation_ = pt.worldRotation_ + localRotation_;
        worldScale_ = {pt.worldScale_.x * localScale_.x, pt.worldScale_.y * localScale_.y,
                       pt.worldScale_.z * localScale_.z};
    } else {
        world_ = Mat3::TRS(localPosition_.xy(), localRotation_, localScale_.xy());
        worldZ_ = localPosition_.z;
        worldRotation_ = localRotation_;
        worldScale_ = localScale_;
    }
    dirty_ = false;
    // The stamp moves per recomputation, not per setter call: three sets followed by one read give
    // one new stamp.
    stamp_ = ++lastStamp_;
}

// Setting the value a transform already has leaves its subtree's world matrices (and change
// stamps) as they are: labels and followers placed every frame often stand still.
void Transform::SetLocalPosition(Vec3 p) {
    if (p == localPosition_) return;
    localPosition_ = p;
    MarkDirty();
}
void Transform::SetLocalRotation(float degrees) {
    if (degrees == localRotation_) return;
    localRotation_ = degrees;
    MarkDirty();
}
void Transform::SetLocalScale(Vec3 s) {
    if (s == localScale_) return;
    localScale_ = s;
    MarkDirty();
}

Vec3 Transform::position() const {
    Refresh();
    return {world_.tx, world_.ty, worldZ_};
}
float Transform::rotation() const {
    Refresh();
    return worldRotation_;
}
Vec3 Transform::lossyScale() const {
    Refresh();
    return worldScale_;
}
const Mat3& Transform::worldMatrix() const {
    Refresh();
    return world_;
}
float Transform::worldZ() const {
    Refresh();
    return worldZ_;
}

// Returns a unchanged when b is nearly zero, so a parent axis scaled to 0 still gives a finite
// local value: SafeDiv(6, 0) is 6.
static float SafeDiv(float a, float b) {
    return std::fabs(b) > 1e-12f ? a / b : a;
}

// Reverses the formulas in Refresh: with parent depth 2 and z scale 4, world z 14 becomes local z
// (14 - 2) / 4 = 3.
void Transform::SetPosition(Vec3 p) {
    if (SceneObject* par = owner_->parent_) {
        const Transform& pt = par->transform_;
        Vec2 l = pt.worldMatrix().Inverse().Apply(p.xy());
        SetLocalPosition({l.x, l.y, SafeDiv(p.z - pt.worldZ(), pt.lossyScale().z)});
    } else {
        SetLocalPosition(p);
    }
}

void Transform::SetRotation(float degrees) {
    SceneObject* par = owner_->parent_;
    SetLocalRotation(par ? degrees - par->transform_.rotation() : degrees);
}

void Transform::SetLossyScale(Vec3 s) {
    if (SceneObject* par = owner_->parent_) {
        Vec3 ps = par->transform_.lossyScale();
        SetLocalScale({SafeDiv(s.x, ps.x), SafeDiv(s.y, ps.y), SafeDiv(s.z, ps.z)});
    } else {
        SetLocalScale(s);
    }
}

Vec3 Transform::TransformPoint(Vec3 local) const {
    Refresh();
    Vec2 w = world_.Apply(local.xy());
    return {w.x, w.y, worldZ_ + local.z * worldScale_.z};
}

Vec3 Transform::InverseTransformPoint(Vec3 world) const {
    Refresh();
    Vec2 l = world_.Inverse().Apply(world.xy());
    return {l.x, l.y, SafeDiv(world.z - worldZ_, worldScale_.z)};
}

// Applies rotation alone, so the vector keeps its length whatever the scale: at 90 degrees (1, 0)
// turns into (0, 1).
Vec2 Transform::TransformDirection(Vec2 localDirection) const {
    float r = rotation() * kDeg2Rad;
    float c = std::cos(r), s = std::sin(r);
    return {c * localDirection.x - s * localDirection.y, s * localDirection.x + c * localDirection.y};
}

Transform* Transform::parent() const {
    return owner_->parent_ ? &owner_->parent_->transform_ : nullptr;
}

Transform* Transform::root() const {
    return &owner_->root()->transform_;
}

size_t Transform::childCount() const {
    return owner_->children_.count();
}

Transform* Transform::GetChild(size_t index) const {
    SceneObject* c = owner_->children_.At(index);
    return c ? &c->transform_ : nullptr;
}

// Goes down one name per step and takes the first matching child, inactive ones included; it does
// not go back to try a second child of the same name. Empty parts are skipped, so a//b equals a/b,
// and an empty path returns this transform.
Transform* Transform::Find(std::string_view path) const {
    const SceneObject* node = owner_;
    while (!path.empty()) {
        size_t slash = path.find('/');
        std::string_view part = path.substr(0, slash);
        path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
        if (part.empty()) continue;
        const SceneObject* next = nullptr;
        for (size_t i = 0; i < node->children_.rawSize() && !next; ++i) {
            SceneObject* c = node->children_.raw(i);
            if (c && c->name() == part) next = c;
        }
        if (!next) return nullptr;
        node = next;
    }
    return const_cast<Transform*>(&node->transform_);
}

// The walk starts at the object itself, so a transform counts as its own child. SetParent relies
// on this to refuse both self-parenting and loops.
bool Transform::IsChildOf(const Transform& ancestor) const {
    for (const SceneObject* o = owner_; o; o = o->parent_) {
        if (o == ancestor.owner_) return true;
    }
    return false;
}

size_t Transform::GetSiblingIndex() const {
    SceneObject* o = owner_;
    if (o->parent_) return o->parent_->children_.IndexOf(o);
    if (o->rootScene_) return o->rootScene_->roots_.IndexOf(o);
    return 0;
}

// Take comes before the clamp, so index is the final position: moving A to 1 in [A, B, C] gives
// [B, A, C]. The parent does not change, so no transform is marked dirty.
void Transform::SetSiblingIndex(size_t index) {
    SceneObject* o = owner_;
    detail::ChildList* list =
        o->parent_ ? &o->parent_->children_ : (o->rootScene_ ? &o->rootScene_->roots_ : nullptr);
    if (!list) return;
    auto p = list->Take(o);
    index = std::min(index, list->count());
    list->Insert(index, std::move(p));
}

// The largest size_t is clamped to the end of the list.
void Transform::SetAsLastSibling() {
    SetSiblingIndex(static_cast<size_t>(-1));
}

bool Transform::SetParent(Transform* newParent, bool keepWorld) {
    SceneObject* o = owner_;
    SceneObject* np = newParent ? newParent->owner_ : nullptr;
    if (o->destroyed_) {
        Log::Error("SetParent: '", o->name(), "' is destroyed");
        return false;
    }
    // No child list owns a detached root, so Unlink would return an empty pointer and LinkUnder
    // would have nothing to link.
    if (!o->parent_ && !o->rootScene_) {
        Log::Error("SetParent: '", o->name(),
                   "' is a detached root (a template or storage); copy it instead");
        return false;
    }
    if (np && (np->destroyed_ || newParent->IsChildOf(*this))) {
        Log::Error("SetParent: cannot move '", o->name(), "' under '", np->name(), "'");
        return false;
    }
    if (np == o->parent_ && (np || o->rootScene_)) return true;  // already there
    Scene* targetScene = nullptr;
    if (!np) {
        // An object that becomes a root stays in its own scene. One from a detached tree has no
        // scene and goes to the active one.
        targetScene = o->scene();
        if (!targetScene && detail::World::current()) targetScene = detail::World::current()->active();
        if (!targetScene) {
            Log::Error("SetParent: no scene to take '", o->name(), "' as a root");
            return false;
        }
    }
    Vec3 wp{}, ws{};
    float wr = 0;
    // Must be read before the move; afterwards the dirty caches would be computed against the new
    // parent.
    if (keepWorld) {
        wp = position();
        wr = rotation();
        ws = lossyScale();
    }
    detail::Lifecycle::LinkUnder(detail::Lifecycle::Unlink(*o), np, targetScene);
    if (keepWorld) {
        SetLossyScale(ws);
        SetRotation(wr);
        SetPosition(wp);
    }
    // Comes after the pose is restored, so OnEnable and OnDisable see the final place and pose.
    // Between two active parents no flag changes and no callback runs.
    detail::Lifecycle::Refresh(*o);
    return true;
}

// ============================== SceneObject ==============================

SceneObject::SceneObject(std::string name) : Object(std::move(name)) {}

SceneObject::~SceneObject() {
    // FreeNow clears pendingFree_ beforehand, so this applies when a queued object dies another
    // way, such as along with its parent.
    if (pendingFree_) {
        if (auto* w = detail::World::current()) w->Forget(*this);
    }
    // Children go before this object's own components, which are then destroyed last added first.
    children_.Clear();
    while (!components_.empty()) components_.pop_back();
}

SceneObject* SceneObject::Create(std::string name, SceneObject* parent) {
    if (parent && parent->destroyed_) {
        Log::Error("SceneObject::Create: parent of '", name, "' is destroyed");
        return nullptr;
    }
    Scene* scene = nullptr;
    if (!parent) {
        auto* w = detail::World::current();
        scene = w ? w->creationScene() : nullptr;
        if (!scene) {
            Log::Error("SceneObject::Create: no Engine to hold root '", name, "'; use CreateDetached");
            return nullptr;
        }
    }
    std::unique_ptr<SceneObject> o(new SceneObject(std::move(name)));
    SceneObject* raw = o.get();
    detail::Lifecycle::LinkUnder(std::move(o), parent, scene);
    // There are no components yet, so this just sets the active flag, which AddComponent reads to
    // decide whether to wake a component at once.
    detail::Lifecycle::Refresh(*raw);
    return raw;
}

// The caller owns the result. With neither parent nor scene it is inactive in the hierarchy, so
// components added to it do not awake.
std::unique_ptr<SceneObject> SceneObject::CreateDetached(std::string name) {
    return std::unique_ptr<SceneObject>(new SceneObject(std::move(name)));
}

// Under an inactive parent just the flag changes: Refresh finds the hierarchy state as it was and
// returns.
void SceneObject::SetActive(bool active) {
    if (activeSelf_ == active) return;
    activeSelf_ = active;
    detail::Lifecycle::Refresh(*this);
}

// Out-of-range layers are clamped, not refused: 40 becomes 31 and -1 becomes 0.
void SceneObject::SetLayer(int layer) {
    layer_ = std::clamp(layer, 0, 31);
}

Scene* SceneObject::scene() const {
    const SceneObject* o = this;
    while (o->parent_) o = o->parent_;
    return o->rootScene_;
}

SceneObject* SceneObject::root() {
    SceneObject* o = this;
    while (o->parent_) o = o->parent_;
    return o;
}

bool SceneObject::isDontDestroyOnLoad() const {
    auto* w = detail::World::current();
    return w && scene() == w->persistent();
}

// In a detached tree activeInHierarchy_ is false throughout, so the answer comes from the
// activeSelf_ flags up to the root.
bool SceneObject::activeForLookup() const {
    if (scene()) return activeInHierarchy_;
    for (const SceneObject* o = this; o; o = o->parent_) {
        if (!o->activeSelf_ || o->destroyed_) return false;
    }
    return true;
}

// On an active object Awake, and OnEnable if the component is enabled, run before this returns, so
// values the caller sets afterwards come too late for them. On an inactive object they wait for
// the Refresh that turns it on.
Component* SceneObject::AddComponent(std::unique_ptr<Component> component) {
    if (!component) return nullptr;
    if (destroyed_) {
        Log::Error("AddComponent: '", name(), "' is destroyed");
        return nullptr;
    }
    Component* c = component.get();
    c->owner_ = this;
    components_.push_back(std::move(component));
    if (activeInHierarchy_) detail::Lifecycle::Activate(*c);
    return c;
}

// ============================== Lifecycle ==============================
namespace detail {

namespace {
// Components collected by a cascade before any callback runs (nested cascades push above).
std::vector<Component*>& Scratch() {
    static std::vector<Component*> s;
    return s;
}

// Work stack for passes that run no callbacks (so one shared vector is safe).
std::vector<SceneObject*>& NodeStack() {
    static std::vector<SceneObject*> s;
    return s;
}

bool ComputeActive(const SceneObject& o, const SceneObject* parent, const Scene* scene) {
    (void)o;
    // Reads the parent's stored flag, so a parent must be updated before its children are tested;
    // Refresh visits them in that order.
    if (parent) return parent->activeInHierarchy();
    return scene && scene->isLoaded();
}
}  // namespace

// Catches whatever the callback throws, so one failing component neither stops the cascade nor
// leaves Scratch above its caller's base.
void Lifecycle::Call(Component& c, void (Component::*fn)(), const char* what) {
    try {
        (c.*fn)();
    } catch (const std::exception& e) {
        Log::Error(what, " of '", c.name(), "' threw: ", e.what());
    } catch (...) {
        Log::Error(what, " of '", c.name(), "' threw an unknown exception");
    }
}

// Compares the state o should have with the one it has and stops if they agree. Otherwise it
// changes the subtree and calls Activate or Disable on the collected components.
void Lifecycle::Refresh(SceneObject& o) {
    auto should = [](const SceneObject& n) {
        return n.activeSelf_ && !n.destroyed_ && ComputeActive(n, n.parent_, n.rootScene_);
    };
    bool target = should(o);
    if (target == o.activeInHierarchy_) return;

    auto& scratch = Scratch();
    const size_t base = scratch.size();
    // Flip the flags of the whole affected subtree first, then call back in tree order.
    auto& stack = NodeStack();
    stack.clear();
    stack.push_back(&o);
    while (!stack.empty()) {
        SceneObject* n = stack.back();
        stack.pop_back();
        // Skips nodes that their own flag keeps off: when a parent turns on, a child with
        // activeSelf_ false stays inactive along with its subtree.
        if (should(*n) != target || n->activeInHierarchy_ == target) continue;
        n->activeInHierarchy_ = target;
        for (auto& c : n->components_) scratch.push_back(c.get());
        // Pushed in reverse, so the first child is popped first and callbacks run parent before
        // child, in sibling order.
        for (size_t i = n->children_.rawSize(); i-- > 0;) {
            if (SceneObject* ch = n->children_.raw(i)) stack.push_back(ch);
        }
    }
    const size_t end = scratch.size();
    // Uses indexes because a callback may start a nested cascade that pushes onto Scratch and
    // reallocates it. The nested one shrinks it back to its own base, so base to end stays intact.
    for (size_t i = base; i < end; ++i) {
        Component* c = scratch[i];
        if (target) {
            Activate(*c);
        } else if (c->live_) {
            Disable(*c);
        }
    }
    scratch.resize(base);
}

// The checks are made twice because a callback can destroy the component or switch its object off,
// either earlier in the cascade or in this Awake.
void Lifecycle::Activate(Component& c) {
    if (c.pendingFree_ || !c.IsAlive() || !c.owner_->activeInHierarchy_) return;
    if (!c.awoken_) {
        // Set before the call, so a nested cascade started by Awake does not call it again.
        c.awoken_ = true;
        Call(c, &Component::Awake, "Awake");
        if (c.pendingFree_ || !c.IsAlive() || !c.owner_->activeInHierarchy_) return;
    }
    // Awake may have toggled the object and gone live through a nested cascade; the live_ test
    // prevents a second OnEnable.
    if (c.enabled_ && !c.live_) Enable(c);
}

void Lifecycle::Enable(Component& c) {
    // State and registration come before the callback, so if OnEnable switches the object off,
    // Disable finds a live component and can undo both.
    c.live_ = true;
    if (auto* w = World::current()) {
        w->AddUpdate(c);
        if (!c.started_) w->QueueStart(c);
    }
    Call(c, &Component::OnEnable, "OnEnable");
}

void Lifecycle::Disable(Component& c) {
    c.live_ = false;
    if (auto* w = World::current()) w->RemoveUpdate(c);
    Call(c, &Component::OnDisable, "OnDisable");
    // Stopped after OnDisable, so routines started in that callback end too.
    c.StopAllRoutines();
}

// Marks the whole subtree before any callback, so an OnDisable already sees Refs to its siblings
// and children as empty. destroyed_ then makes Refresh turn the subtree off, which disables its
// live components.
void Lifecycle::BeginDestroy(SceneObject& o) {
    o.ForEachInTree(
        [](SceneObject& n) {
            n.destroyed_ = true;
            n.InvalidateId();
            for (auto& c : n.components_) c->InvalidateId();
        },
        true);
    Refresh(o);
    // Components that were never live hold no routines, but a disabled-then-destroyed one may
    // have been stopped already; this is a cheap safety net.
    o.ForEachInTree(
        [](SceneObject& n) {
            for (auto& c : n.components_) c->StopAllRoutines();
        },
        true);
}

// Calls OnDestroy across the subtree while it is still linked, then takes it out of its list and
// frees it.
void Lifecycle::FreeNow(SceneObject& o) {
    auto& scratch = Scratch();
    const size_t base = scratch.size();
    o.ForEachInTree(
        [&](SceneObject& n) {
            for (auto& c : n.components_) {
                // Components that never awoke get no OnDestroy. One destroyed on its own is left
                // to its own FreeNow.
                if (c->awoken_ && !c->pendingFree_) scratch.push_back(c.get());
            }
        },
        true);
    const size_t end = scratch.size();
    for (size_t i = base; i < end; ++i) {
        Component* c = scratch[i];
        // Cleared before the call, so OnDestroy cannot run twice for one component.
        c->awoken_ = false;
        Call(*c, &Component::OnDestroy, "OnDestroy");
    }
    scratch.resize(base);
    o.pendingFree_ = false;
    // A detached root is not freed here, because its holder owns the pointer.
    if (o.parent_ || o.rootScene_) {
        std::unique_ptr<SceneObject> gone = Unlink(o);
        gone.reset();
    }
}

void Lifecycle::FreeNow(Component& c) {
    if (c.awoken_) {
        c.awoken_ = false;
        Call(c, &Component::OnDestroy, "OnDestroy");
    }
    c.pendingFree_ = false;
    auto& list = c.owner_->components_;
    auto it = std::find_if(list.begin(), list.end(), [&](const auto& p) { return p.get() == &c; });
    // Erasing the entry destroys c, so nothing may use it after this.
    if (it != list.end()) list.erase(it);
}

// Returns an empty pointer for a detached root. Otherwise the caller becomes the sole owner and
// must link the subtree again or let it be destroyed.
std::unique_ptr<SceneObject> Lifecycle::Unlink(SceneObject& o) {
    std::unique_ptr<SceneObject> p;
    if (o.parent_) {
        p = o.parent_->children_.Take(&o);
    } else if (o.rootScene_) {
        p = o.rootScene_->roots_.Take(&o);
    }
    o.parent_ = nullptr;
    o.rootScene_ = nullptr;
    return p;
}

// scene may be null only when there is a parent. Active flags keep their old values and no
// callbacks run, so callers follow up with Refresh.
void Lifecycle::LinkUnder(std::unique_ptr<SceneObject> o, SceneObject* parent, Scene* scene) {
    SceneObject* raw = o.get();
    if (parent) {
        raw->parent_ = parent;
        raw->rootScene_ = nullptr;
        parent->children_.Append(std::move(o));
    } else {
        raw->parent_ = nullptr;
        raw->rootScene_ = scene;
        scene->roots_.Append(std::move(o));
    }
    // The moved subtree was cached against its old parent.
    auto& stack = NodeStack();
    // Every descendant must be marked, since MarkDirty stops at a dirty node and takes its subtree
    // to be dirty already.
    stack.clear();
    stack.push_back(raw);
    while (!stack.empty()) {
        SceneObject* n = stack.back();
        stack.pop_back();
        n->transform_.dirty_ = true;
        for (size_t i = 0; i < n->children_.rawSize(); ++i) {
            if (SceneObject* ch = n->children_.raw(i)) stack.push_back(ch);
        }
    }
}

// Collects components from inactive objects as well, unlike Refresh, and changes no flags. The
// list is complete before the first call, so components added by a callback are not called.
void Lifecycle::CallOnTree(SceneObject& root, void (Component::*fn)(), const char* what) {
    auto& scratch = Scratch();
    const size_t base = scratch.size();
    auto& stack = NodeStack();
    stack.clear();
    stack.push_back(&root);
    while (!stack.empty()) {
        SceneObject* n = stack.back();
        stack.pop_back();
        for (auto& c : n->components_) scratch.push_back(c.get());
        for (size_t i = n->children_.rawSize(); i-- > 0;) {
            if (SceneObject* ch = n->children_.raw(i)) stack.push_back(ch);
        }
    }
    const size_t end = scratch.size();
    for (size_t i = base; i < end; ++i) {
        Component* c = scratch[i];
        // An earlier callback in this pass may have destroyed the component.
        if (c->IsAlive()) Call(*c, fn, what);
    }
    scratch.resize(base);
}

std::vector<SceneObject*> LoadedRoots() {
    auto* w = World::current();
    return w ? w->LoadedRoots() : std::vector<SceneObject*>{};
}

}  // namespace detail

// ============================== RefRemap ==============================

void RefRemap::Seal() {
    // Orders the pairs by source address for the binary search in Find, so they must all have been
    // added by now.
    std::sort(pairs_.begin(), pairs_.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    sorted_ = true;
}

// Null means the source has no copy, because it lies outside the copied tree or was skipped as
// destroyed.
Object* RefRemap::Find(const Object* source) const {
    if (!sorted_) {
        for (const auto& [s, c] : pairs_) {
            if (s == source) return c;
        }
        return nullptr;
    }
    auto it = std::lower_bound(pairs_.begin(), pairs_.end(), source,
                               [](const auto& p, const Object* s) { return p.first < s; });
    return (it != pairs_.end() && it->first == source) ? it->second : nullptr;
}

// ============================== Instantiate / Destroy ==============================

namespace detail {

// Builds an unlinked copy without Awake or OnEnable. Each source and its copy go into remap, and
// copies lists the new components parent first; InstantiateImpl uses both to redirect references
// afterwards.
std::unique_ptr<SceneObject> Lifecycle::CopyTree(const SceneObject& src, RefRemap& remap,
                                                 std::vector<Component*>& copies) {
    std::unique_ptr<SceneObject> copy(new SceneObject(src.name()));
    copy->activeSelf_ = src.activeSelf_;
    copy->layer_ = src.layer_;
    copy->tag_ = src.tag_;
    copy->transform_.localPosition_ = src.transform_.localPosition_;
    copy->transform_.localRotation_ = src.transform_.localRotation_;
    copy->transform_.localScale_ = src.transform_.localScale_;
    remap.Add(&src, copy.get());
    copy->components_.reserve(src.components_.size());
    for (const auto& c : src.components_) {
        if (c->pendingFree_) continue;
        std::unique_ptr<Component> cc = c->Clone();
        cc->owner_ = copy.get();
        remap.Add(c.get(), cc.get());
        copies.push_back(cc.get());
        copy->components_.push_back(std::move(cc));
    }
    for (size_t i = 0; i < src.children_.rawSize(); ++i) {
        const SceneObject* ch = src.children_.raw(i);
        if (!ch || ch->destroyed_) continue;
        auto cc = CopyTree(*ch, remap, copies);
        // Set by hand because Append fills in slot_ but not parent_. The transforms are marked
        // dirty later, when LinkUnder walks the finished tree.
        cc->parent_ = copy.get();
        copy->children_.Append(std::move(cc));
    }
    return copy;
}

void Lifecycle::BeginDestroy(Component& c) {
    c.InvalidateId();
    // Set before OnDisable runs, so Activate refuses to wake the component again from there.
    c.pendingFree_ = true;
    if (c.live_) Disable(c);
    c.StopAllRoutines();
    // With a World the memory outlives this call, which matters when a running cascade still holds
    // the pointer in Scratch.
    if (auto* w = World::current()) {
        w->QueueFree(c);
    } else {
        FreeNow(c);
    }
}

}  // namespace detail

static SceneObject* InstantiateImpl(const SceneObject& source, SceneObject* parent, const Vec3* position,
                                    float rotation) {
    if (!source.IsAlive()) {
        Log::Error("Instantiate: '", source.name(), "' is destroyed");
        return nullptr;
    }
    if (parent && !parent->IsAlive()) {
        Log::Error("Instantiate: parent for a copy of '", source.name(), "' is destroyed");
        return nullptr;
    }
    Scene* scene = nullptr;
    if (!parent) {
        auto* w = detail::World::current();
        scene = w ? w->creationScene() : nullptr;
        if (!scene) {
            Log::Error("Instantiate: no Engine to hold a copy of '", source.name(), "'; give a parent");
            return nullptr;
        }
    }
    RefRemap remap;
    std::vector<Component*> copies;
    std::unique_ptr<SceneObject> copy = detail::Lifecycle::CopyTree(source, remap, copies);
    SceneObject* raw = copy.get();
    detail::Lifecycle::LinkUnder(std::move(copy), parent, scene);
    // Set after linking, because the conversion from world to local needs the new parent. The
    // scale stays the source's local scale.
    if (position) {
        raw->transform().SetPosition(*position);
        raw->transform().SetRotation(rotation);
    }
    remap.Seal();
    // Waits for the complete tree, as a reference may point to an object copied later, and comes
    // before Refresh, so Awake and OnEnable already see the redirected references.
    for (Component* c : copies) {
        try {
            c->RemapRefs(remap);
        } catch (const std::exception& e) {
            Log::Error("RemapRefs of '", c->name(), "' threw: ", e.what());
        }
    }
    detail::Lifecycle::Refresh(*raw);
    return raw;
}

SceneObject* Instantiate(const SceneObject& source, SceneObject* parent) {
    return InstantiateImpl(source, parent, nullptr, 0);
}

SceneObject* Instantiate(const SceneObject& source, Vec3 position, float rotation, SceneObject* parent) {
    return InstantiateImpl(source, parent, &position, rotation);
}

// A second call does nothing, since BeginDestroy has made the id stale. OnDisable runs within this
// call; OnDestroy follows when the object is freed, which without a World is at once.
void Destroy(SceneObject* object) {
    if (!object || !object->IsAlive()) return;
    // Neither a parent nor a scene owns a detached root, so FreeNow would have no list to release
    // it from.
    if (!object->parent() && !object->scene()) {
        Log::Error("Destroy: '", object->name(), "' is a detached root; drop its holder instead");
        return;
    }
    detail::Lifecycle::BeginDestroy(*object);
    if (auto* w = detail::World::current()) {
        w->QueueFree(*object);
    } else {
        detail::Lifecycle::FreeNow(*object);
    }
}

void Destroy(Component* component) {
    if (!component || !component->IsAlive()) return;
    detail::Lifecycle::BeginDestroy(*component);
}

}  // namespace engine
