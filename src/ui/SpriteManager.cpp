/*
 * Reads the JSON sprite table into a list of entries and answers sprite lookups by item from it.
 * Load checks the outer shape of the document first and then each entry on its own, so a bad
 * document leaves no entries while a bad entry is dropped alone. Problems from both stages gather
 * in one list, which goes to the caller or to the log. The lookups go through Find and give null
 * when nothing matches.
 */
#include "ui/SpriteManager.h"

#include "board/ContentLoader.h"
#include "board/ContentReading.h"
#include "platform/Log.h"
#include "platform/render/Sprites.h"

namespace game {

namespace {

using content::json;

// With exists set the art is not searched and the result is null, so a check run yields entries
// without sprites. A missing name is added to problems but does not fail the entry.
engine::SpritePtr Named(const std::string& name, const std::string& field, const std::string& source,
                        std::vector<std::string>& problems, const std::function<bool(const std::string&)>& exists) {
    engine::SpritePtr s = exists ? nullptr : engine::Sprites::TryFind(name);
    if (exists ? !exists(name) : !s)
        problems.push_back(ContentLoader::Message(source, field, "no sprite named \"" + name + "\" in the art"));
    return s;
}

}  // namespace

SpriteManager& SpriteManager::Instance() {
    static SpriteManager table = [] {
        // The art has to be loaded before Load runs, because Named looks the sprite names up in
        // it.
        engine::Sprites::LoadContent();
        return Load(ContentLoader::ResolveResource(ContentLoader::Root(), kResource));
    }();
    return table;
}

SpriteManager SpriteManager::Load(const std::filesystem::path& file, std::vector<std::string>* problemsOut,
                                  const std::function<bool(const std::string& name)>& exists) {
    SpriteManager table;
    std::vector<std::string> problems;
    // Named as the other content messages name their files: "managers/SpriteManager.json".
    std::string source = (file.parent_path().filename() / file.filename()).string();
    std::string error;
    if (auto text = content::ReadFile(file, source, &error)) {
        auto doc = content::Guard<json>(source, [&] {
            json j = content::ParseDocument(*text);
            content::Obj top(j, "", {"itemSprites", "mat_ghost"});
            if (const json* ghost = top.Optional("mat_ghost")) {
                const json& rgba = content::AsArray(*ghost, "mat_ghost");
                if (rgba.size() != 4) content::Fail("mat_ghost", "expected 4 numbers (red, green, blue, alpha)");
                float c[4];
                for (size_t i = 0; i < 4; ++i) c[i] = content::AsFloat(rgba[i], content::Index("mat_ghost", i), 0, 1);
                table.mat_ghost = engine::Color(c[0], c[1], c[2], c[3]);
            }
            // Checks just that the list is present and is an array. Its entries are read after
            // this guard, so that one of them cannot fail the whole document.
            content::AsArray(top.Required("itemSprites"), "itemSprites");
            return j;
        });
        if (!doc) {
            problems.push_back(doc.error);
        } else {
            const json& list = (*doc.value)["itemSprites"];
            for (size_t i = 0; i < list.size(); ++i) {
                std::string path = content::Index("itemSprites", i);
                // One bad entry costs only itself.
                auto entry = content::Guard<ItemSprite>(source, [&] {
                    content::Obj o(list[i], path, {"ID", "sprite", "others"});
                    ItemSprite e;
                    e.ID = content::AsItem(o.Required("ID"), o.At("ID"));
                    e.sprite = Named(content::AsText(o.Required("sprite"), o.At("sprite")), o.At("sprite"), source,
                                     problems, exists);
                    // A name that is not found still pushes a null, so the later variants keep the
                    // index that GetSprite counts on.
                    auto names = content::OptList(o, "others", content::TextItem);
                    for (size_t k = 0; k < names.size(); ++k)
                        e.others.push_back(Named(names[k], content::Index(o.At("others"), k), source, problems, exists));
                    return e;
                });
                if (entry)
                    table.itemSprites.push_back(std::move(*entry.value));
                else
                    problems.push_back(entry.error + " (entry left out)");
            }
        }
    } else {
        problems.push_back(error);
    }
    // Replaces what the caller's vector held; nothing is logged in that case.
    if (problemsOut)
        *problemsOut = std::move(problems);
    else
        for (const std::string& p : problems) engine::Log::Error(p);
    return table;
}

const ItemSprite* SpriteManager::Find(ItemID itemID) const {
    // The scan runs in file order, so of two entries with the same ID the earlier one wins.
    for (const ItemSprite& e : itemSprites)
        if (e.ID == itemID) return &e;
    return nullptr;
}

engine::SpritePtr SpriteManager::GetSprite(ItemID itemID, int index) const {
    const ItemSprite* e = Find(itemID);
    if (!e || index < 0) return nullptr;
    if (index == 0) return e->sprite;
    // With two others, index 2 gives k = 1, the last of them, and index 3 gives k = 2, which is
    // past the end and reads as null.
    size_t k = static_cast<size_t>(index - 1);
    return k < e->others.size() ? e->others[k] : nullptr;
}

engine::SpritePtr SpriteManager::GetSpriteTheme(ItemID itemID, Theme inTheme) const {
    const ItemSprite* e = Find(itemID);
    if (!e) return nullptr;
    if (inTheme == Theme::Normal) return e->sprite;
    return e->others.empty() ? nullptr : e->others.front();
}

engine::SpritePtr SpriteManager::GetSpriteOther(ItemID id) const {
    const ItemSprite* e = Find(id);
    return e && !e->others.empty() ? e->others.front() : nullptr;
}

}  // namespace game
