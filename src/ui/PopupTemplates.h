#pragma once
// The popups' templates by PopupID, for every load of the game scene: a popup adds the function
// that builds its template once at start-up, the template is built on the first scene that needs
// it and kept for the process, and RegisterAll puts every template into the scene's registry,
// where the popup manager finds it by its popupID.
//
//     PopupTemplates::Add(PopupID::PopupNotice, &PopupNotice::MakeTemplate);
//
// A template is an inactive, detached tree: a root with a RectTransform (the manager stretches
// it over the screen), the popup component and usually a PopupAnimator ("Open" and "Close").

#include <functional>
#include <memory>

#include "game/PopupID.h"
#include "platform/scene/SceneObject.h"

namespace game {

class Content;
class Popup;

struct PopupTemplates {
    using Maker = std::function<std::unique_ptr<engine::SceneObject>()>;

    // Adds the builder of a popup's template, replacing one for the same identifier.
    static void Add(PopupID id, Maker make);
    static bool Has(PopupID id);
    // Forgets the builder (a template already registered in a scene stays there).
    static void Remove(PopupID id);
    // Registers every template with the registry, building those not built yet. A builder that
    // fails (throws or returns null, or makes no Popup with its identifier) is left out with an
    // error line, and the game goes on without that popup.
    static void RegisterAll(Content& registry);

    // A template root named after the identifier: inactive, with a RectTransform, a T with its
    // popupID, a PopupAnimator when animated. Children go below the returned object.
    template <class T>
    static T& NewRoot(PopupID id, std::unique_ptr<engine::SceneObject>& out, bool animated = true);

private:
    static void AddRootParts(engine::SceneObject& root, bool animated);
};

template <class T>
T& PopupTemplates::NewRoot(PopupID id, std::unique_ptr<engine::SceneObject>& out, bool animated) {
    out = engine::SceneObject::CreateDetached(EnumUtil::ToString(id));
    AddRootParts(*out, animated);
    T* popup = out->AddComponent<T>();
    popup->popupID = id;
    return *popup;
}

}  // namespace game
