#pragma once
// The content registry: authored templates under their names, copies of them, and emission of
// live copies (registered in ILiveContent's list). One registry is in use at a time, reached as
// Content::main(); the game's registry is ContentPoolable, which takes poolable copies from the
// engine's object pool.
//
// Every static operation acts on main(): with no registry they return null or an empty list; a
// registry initialises itself on first use. Failures of Emit throw ContentError with a fixed text
// and emit nothing.

#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeindex>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "core/ComponentAssistant.h"
#include "core/ILiveContent.h"
#include "platform/Math.h"
#include "platform/scene/Component.h"
#include "platform/scene/Ref.h"
#include "platform/scene/SceneObject.h"

namespace game {

// The registry's failures; what() is the fixed text.
class ContentError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Authoring marker on a field that holds a template of targetType; the game does not read it.
struct ContentSelector {
    std::type_index targetType;
};

// A component type known at run time (the refType of Emit(refType, name)).
struct ComponentType {
    std::type_index type;
    bool isLiveContent = false;
    // The object's component of this type, or null.
    engine::Component* (*find)(const engine::SceneObject&) = nullptr;

    template <class T>
    static ComponentType Of() {
        static_assert(std::is_base_of_v<engine::Component, T>, "ComponentType needs a component type");
        return {typeid(T), std::is_base_of_v<ILiveContent, T>,
                [](const engine::SceneObject& o) -> engine::Component* { return o.GetComponent<T>(); }};
    }
};

class Content : public engine::ComponentT<Content, ComponentAssistant<Content>> {
public:
    static constexpr const char* kWrongReference =
        "This is a wrong reference. Use only original references from Content manager or instances which "
        "was created by original reference.";
    static constexpr const char* kWrongName =
        "This is a wrong name. Content manager dosn't contain anything like this.";
    static constexpr const char* kWrongRefType = "The ref type must be assignable from ILiveContent";

    // One registry entry.
    struct Item {
        engine::Ref<engine::SceneObject> item;
        std::string path;  // authoring only
        Item() = default;
        explicit Item(engine::SceneObject* tmpl, std::string path_ = {})
            : item(tmpl), path(std::move(path_)) {}
    };
    // An authoring folder.
    struct Category {
        std::string path;
        std::string name;
    };

    std::string key;
    std::vector<Item> cItems;
    std::vector<Category> categories;
    std::vector<std::string> SDSymbols;
    bool initialized = false;

    // ---- set-up ----
    // Appends a template entry (templates are detached trees; see KeepTemplate) and marks the
    // registry for a rebuild.
    void Register(engine::SceneObject& tmpl, std::string path = {});
    // Keeps a template alive for the life of the process and returns it (authored templates are
    // loaded once and never change).
    static engine::SceneObject& KeepTemplate(std::unique_ptr<engine::SceneObject> tmpl);
    // Templates kept so far; it stops growing once every kind of template has been made.
    static size_t KeptTemplateCount();

    bool IsInitialized() const { return initialized; }
    // The registry builds its tables when it wakes (and again on first use after a Register).
    void Awake() override;
    // Drops entries whose template is gone and builds the name table. Throws ContentError when
    // two templates share a name (the registry then stays uninitialised).
    virtual void Initialize();
    // A new scene object copied from tmpl. The base makes a plain copy when it is the registry in
    // use and forwards to main() otherwise.
    virtual engine::SceneObject* Spawn(const engine::SceneObject& tmpl);

    // Sets the process to the invariant ("C") locale for number and text formatting.
    static void StartRuntime();

    // ---- templates ----
    static engine::SceneObject* GetPrefab(std::string_view key);
    template <class T>
    static T* GetPrefab(std::string_view key);
    template <class T>
    static std::vector<T*> GetPrefabList(const std::function<bool(T&)>& condition = nullptr);
    template <class T>
    static T* GetPrefab(const std::function<bool(T&)>& condition = nullptr);

    // ---- plain copies (not registered as live) ----
    static engine::SceneObject* GetItem(std::string_view key);
    static engine::SceneObject* GetItem(std::string_view key, engine::Vec3 position);
    static engine::SceneObject* GetItem(std::string_view key, engine::Vec3 position, float rotation);
    template <class T>
    static T* GetItem();
    template <class T>
    static T* GetItem(std::string_view key);
    template <class T>
    static T* GetItem(std::string_view key, engine::Vec3 position);

    // ---- live copies ----
    // From reference's template (a live copy gives a fresh copy of its template), or from the
    // first template with a T when reference is null.
    template <class T>
    requires std::is_base_of_v<ILiveContent, T>
    static T* Emit(T* reference);
    // From the named template.
    template <class T>
    static T* Emit(std::string_view name);
    static ILiveContent* Emit(std::string_view name) { return Emit<ILiveContent>(name); }
    // A live refType copied from the first template (named name, or any when name is none) that
    // has a refType component.
    static ILiveContent* Emit(const ComponentType& refType, std::optional<std::string_view> name);

    Content() = default;
    // A copy registers the same templates and builds its own tables on first use.
    Content(const Content& other);

protected:
    // main(), initialised; null without a registry.
    static Content* Ready();
    bool IsTemplate(const engine::SceneObject& o) const;
    // The template of that name, or null.
    engine::SceneObject* FindTemplate(std::string_view name) const;
    // Spawns tmpl, takes its T, names it, sets original, registers it. The copy goes back (or
    // is destroyed) when it has no T.
    template <class T>
    T* EmitFrom(const engine::SceneObject& tmpl, std::string_view name);
    // Returns a copy that turned out unusable.
    virtual void Discard(engine::SceneObject& copy);
    // Called when the template table changes (derived registries keep caches).
    virtual void OnTemplatesChanged() {}

    // Name -> template in registration order, with an index for look-ups.
    std::vector<std::pair<std::string, engine::Ref<engine::SceneObject>>> content_;
    std::unordered_map<std::string, size_t> byName_;
    // Every registered template, for the reference check of Emit.
    std::unordered_set<const engine::SceneObject*> templates_;
};

// ============================== template definitions ==============================

template <class T>
T* Content::GetPrefab(std::string_view key) {
    engine::SceneObject* o = GetPrefab(key);
    return o ? o->GetComponent<T>() : nullptr;
}

template <class T>
std::vector<T*> Content::GetPrefabList(const std::function<bool(T&)>& condition) {
    std::vector<T*> out;
    Content* c = Ready();
    if (!c) return out;
    for (const auto& entry : c->cItems) {
        engine::SceneObject* o = entry.item.Get();
        if (!o) continue;
        T* t = o->GetComponent<T>();
        if (t && (!condition || condition(*t))) out.push_back(t);
    }
    return out;
}

template <class T>
T* Content::GetPrefab(const std::function<bool(T&)>& condition) {
    Content* c = Ready();
    if (!c) return nullptr;
    for (const auto& entry : c->cItems) {
        engine::SceneObject* o = entry.item.Get();
        if (!o) continue;
        T* t = o->GetComponent<T>();
        if (t && (!condition || condition(*t))) return t;
    }
    return nullptr;
}

template <class T>
T* Content::GetItem() {
    T* tmpl = GetPrefab<T>();
    if (!tmpl) return nullptr;
    engine::SceneObject* copy = engine::Instantiate(tmpl->gameObject());
    return copy ? copy->GetComponent<T>() : nullptr;
}

template <class T>
T* Content::GetItem(std::string_view key) {
    engine::SceneObject* copy = GetItem(key);
    return copy ? copy->GetComponent<T>() : nullptr;
}

template <class T>
T* Content::GetItem(std::string_view key, engine::Vec3 position) {
    engine::SceneObject* copy = GetItem(key, position);
    return copy ? copy->GetComponent<T>() : nullptr;
}

template <class T>
T* Content::EmitFrom(const engine::SceneObject& tmpl, std::string_view name) {
    engine::SceneObject* copy = Spawn(tmpl);
    if (!copy) return nullptr;
    T* clone = copy->GetComponent<T>();
    if (!clone) {
        Discard(*copy);
        return nullptr;
    }
    if (copy->name() != name) copy->SetName(std::string(name));  // pooled copies keep theirs
    clone->original = engine::Ref<engine::SceneObject>(const_cast<engine::SceneObject*>(&tmpl));
    ILiveContent::Add(*clone);
    return clone;
}

template <class T>
requires std::is_base_of_v<ILiveContent, T> T* Content::Emit(T* reference) {
    Content* c = Ready();
    if (!c) return nullptr;
    const engine::SceneObject* tmpl = nullptr;
    if (!reference) {
        T* first = GetPrefab<T>();
        if (!first) return nullptr;
        tmpl = &first->gameObject();
    } else if (engine::SceneObject* orig = reference->original.Get()) {
        tmpl = orig;
    } else {
        tmpl = &reference->gameObject();
        if (!c->IsTemplate(*tmpl)) throw ContentError(kWrongReference);
    }
    return c->template EmitFrom<T>(*tmpl, tmpl->name());
}

template <class T>
T* Content::Emit(std::string_view name) {
    static_assert(std::is_base_of_v<ILiveContent, T>,
                  "Emit makes live content: T must derive from ILiveContent");
    Content* c = Ready();
    if (!c) return nullptr;
    const engine::SceneObject* tmpl = c->FindTemplate(name);
    if (!tmpl) throw ContentError(kWrongName);
    if (!tmpl->GetComponent<T>())
        throw ContentError("The template \"" + std::string(name) + "\" has no component of the asked type");
    return c->template EmitFrom<T>(*tmpl, name);
}

}  // namespace game
