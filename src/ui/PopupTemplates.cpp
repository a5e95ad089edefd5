/*
 * Keeps one entry per PopupID with its builder, its finished template and a failure mark.
 * RegisterAll builds what is still due and registers the results with the given scene's registry,
 * so later scenes reuse the same objects. The entry does not own its template;
 * Content::KeepTemplate takes it over.
 */
#include "ui/PopupTemplates.h"

#include <exception>
#include <map>

#include "core/Content.h"
#include "core/EnumUtil.h"
#include "platform/Log.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/PopupAnimator.h"
#include "platform/ui/RectTransform.h"
#include "ui/Popup.h"

namespace game {

namespace {

struct Entry {
    PopupTemplates::Maker make;
    engine::SceneObject* made = nullptr;  // kept for the process
    bool failed = false;
};

std::map<PopupID, Entry>& entries() {
    static std::map<PopupID, Entry> all;
    return all;
}

}  // namespace

void PopupTemplates::Add(PopupID id, Maker make) {
    Entry& e = entries()[id];
    e.make = std::move(make);
    e.made = nullptr;
    // Clearing both results lets the next RegisterAll try the new builder, even after a failure.
    e.failed = false;
}

// Also true for an entry whose build failed, so callers must still check that the popup opened.
bool PopupTemplates::Has(PopupID id) { return entries().count(id) > 0; }

void PopupTemplates::Remove(PopupID id) { entries().erase(id); }

void PopupTemplates::RegisterAll(Content& registry) {
    for (auto& [id, e] : entries()) {
        if (!e.made && !e.failed && e.make) {
            std::unique_ptr<engine::SceneObject> tmpl;
            try {
                tmpl = e.make();
            } catch (const std::exception& ex) {
                engine::Log::Error("The popup template ", EnumUtil::ToString(id), " could not be built: ", ex.what());
            }
            // A throwing builder leaves tmpl null and ends up here too. The failure mark stops
            // further attempts until Add replaces the entry.
            Popup* popup = tmpl ? tmpl->GetComponent<Popup>() : nullptr;
            if (!popup || popup->popupID != id) {
                engine::Log::Error("The popup template ", EnumUtil::ToString(id),
                                   " is left out: it has no popup with that identifier");
                e.failed = true;
                continue;
            }
            tmpl->SetActive(false);
            e.made = &Content::KeepTemplate(std::move(tmpl));
        }
        if (e.made) registry.Register(*e.made);
    }
}

void PopupTemplates::AddRootParts(engine::SceneObject& root, bool animated) {
    root.SetActive(false);
    root.AddComponent<engine::ui::RectTransform>()->Stretch();
    if (animated) {
        root.AddComponent<engine::ui::CanvasGroup>();
        root.AddComponent<engine::ui::PopupAnimator>();
    }
}

}  // namespace game
