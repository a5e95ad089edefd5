/*
 * Turns the registered template entries into name and address tables, then serves look-ups and
 * copies from them. Register only marks the tables stale; Awake or the next call through Ready
 * rebuilds them. Plain copies come straight from the engine, while Emit goes through Spawn and
 * then links the copy to its template and adds it to the live list.
 */
#include "core/Content.h"

#include <algorithm>
#include <clocale>
#include <locale>

namespace game {

Content::Content(const Content& other)
    : engine::ComponentT<Content, ComponentAssistant<Content>>(other),
      key(other.key),
      cItems(other.cItems),
      categories(other.categories),
      SDSymbols(other.SDSymbols) {}

void Content::Awake() {
    if (!initialized) Initialize();
}

void Content::Register(engine::SceneObject& tmpl, std::string path) {
    cItems.emplace_back(&tmpl, std::move(path));
    initialized = false;
}

namespace {
std::vector<std::unique_ptr<engine::SceneObject>>& Kept() {
    // Leaked on purpose, like every authored asset: templates live as long as the process.
    static auto* kept = new std::vector<std::unique_ptr<engine::SceneObject>>();
    return *kept;
}
}  // namespace

// The vector owns the object through a pointer, so the returned reference stays valid when later
// templates make the vector grow.
engine::SceneObject& Content::KeepTemplate(std::unique_ptr<engine::SceneObject> tmpl) {
    Kept().push_back(std::move(tmpl));
    return *Kept().back();
}

size_t Content::KeptTemplateCount() {
    return Kept().size();
}

void Content::Initialize() {
    // Must come first: the loop below dereferences each entry's template without a null check.
    std::erase_if(cItems, [](const Item& e) { return !e.item; });
    content_.clear();
    byName_.clear();
    templates_.clear();
    // Stays false until the tables are complete, so after a throw the next Ready tries again.
    initialized = false;
    for (const auto& e : cItems) {
        engine::SceneObject* tmpl = e.item.Get();
        // The size before the append is the index this entry is about to get: the third template
        // is stored under 2.
        auto [it, added] = byName_.emplace(tmpl->name(), content_.size());
        if (!added) {
            content_.clear();
            byName_.clear();
            templates_.clear();
            throw ContentError("Two templates are named \"" + tmpl->name() +
                               "\"; template names must be unique");
        }
        content_.emplace_back(tmpl->name(), engine::Ref<engine::SceneObject>(tmpl));
        templates_.insert(tmpl);
    }
    initialized = true;
    // Called after the flag is set, so an override that reaches Ready on this registry does not
    // start Initialize again.
    OnTemplatesChanged();
}

engine::SceneObject* Content::Spawn(const engine::SceneObject& tmpl) {
    Content* m = main();
    // Forwarding to itself would never end: the registry in use makes a plain copy.
    if (m && m != this) return m->Spawn(tmpl);
    return engine::Instantiate(tmpl);
}

void Content::StartRuntime() {
    std::setlocale(LC_ALL, "C");
    std::locale::global(std::locale::classic());
}

Content* Content::Ready() {
    Content* c = main();
    if (c && !c->initialized) c->Initialize();
    return c;
}

bool Content::IsTemplate(const engine::SceneObject& o) const {
    // The set holds bare addresses and keeps them when a template is destroyed, so being alive is
    // checked separately.
    return templates_.count(&o) != 0 && o.IsAlive();
}

engine::SceneObject* Content::FindTemplate(std::string_view name) const {
    auto it = byName_.find(std::string(name));
    return it == byName_.end() ? nullptr : content_[it->second].second.Get();
}

void Content::Discard(engine::SceneObject& copy) {
    engine::Destroy(&copy);
}

engine::SceneObject* Content::GetPrefab(std::string_view key) {
    Content* c = Ready();
    return c ? c->FindTemplate(key) : nullptr;
}

// Copies directly rather than through Spawn, so an overridden Spawn plays no part here.
engine::SceneObject* Content::GetItem(std::string_view key) {
    engine::SceneObject* tmpl = GetPrefab(key);
    return tmpl ? engine::Instantiate(*tmpl) : nullptr;
}

engine::SceneObject* Content::GetItem(std::string_view key, engine::Vec3 position) {
    engine::SceneObject* copy = GetItem(key);
    if (copy) copy->transform().SetPosition(position);
    return copy;
}

engine::SceneObject* Content::GetItem(std::string_view key, engine::Vec3 position, float rotation) {
    engine::SceneObject* copy = GetItem(key, position);
    if (copy) copy->transform().SetRotation(rotation);
    return copy;
}

ILiveContent* Content::Emit(const ComponentType& refType, std::optional<std::string_view> name) {
    Content* c = Ready();
    if (!c) return nullptr;
    // Checked before the type, so an unknown name is the error reported when both are wrong.
    if (name && !c->FindTemplate(*name)) throw ContentError(kWrongName);
    if (!refType.isLiveContent) throw ContentError(kWrongRefType);
    for (const auto& [tmplName, ref] : c->content_) {
        engine::SceneObject* tmpl = ref.Get();
        // A named template that lacks the component is skipped and the result is null, whereas the
        // typed Emit by name throws.
        if (!tmpl || (name && tmplName != *name) || !refType.find(*tmpl)) continue;
        engine::SceneObject* copy = c->Spawn(*tmpl);
        if (!copy) return nullptr;
        auto* clone = dynamic_cast<ILiveContent*>(refType.find(*copy));
        if (!clone) {
            c->Discard(*copy);
            return nullptr;
        }
        copy->SetName(tmplName);
        // Lets this copy serve later as the reference of the typed Emit, which follows original
        // back to the template.
        clone->original = ref;
        ILiveContent::Add(*clone);
        return clone;
    }
    return nullptr;
}

}  // namespace game
