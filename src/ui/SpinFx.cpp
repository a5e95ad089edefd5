/*
 * Builds one template for each reward spin effect and moves its pieces by hand, without a particle
 * system. A template is a root with a SpinFx and one child Image per piece, and pieces_[i] always
 * drives child i, so the order in which the children are added matters. Initialize starts every
 * piece through Reset, Update advances their motion once a frame, and Place turns that motion into
 * position, turn, scale and alpha. EmitSpinFxAt takes a pooled effect and hangs it on a place; the
 * templates must be registered before that.
 */
#include "ui/SpinFx.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>

#include "core/Content.h"
#include "core/EnumUtil.h"
#include "platform/Random.h"
#include "platform/Time.h"
#include "platform/render/Sprites.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"

namespace game {

namespace {

using engine::Vec2;

constexpr int kConfettiPieces = 26;
// Sparks only: the burst itself is one more child, at index 0, so a firework has 11 pieces.
constexpr int kFireworkSparks = 10;
constexpr int kCoins = 9;
constexpr float kGravity = -1100;  // canvas units per second squared
constexpr float kCoinLoop = 1.3f;  // seconds a coin lives before it hops again

struct Spec {
    ItemID id;
    SpinFx::Kind kind;
    float liveTime;  // 0: stays until killed
};

// The table decides which templates exist: an effect without a row here is never made by Make.
constexpr Spec kSpecs[] = {
    {ItemID::fx_hoa_giay, SpinFx::Kind::Confetti, SpinFx::kConfettiLife},
    {ItemID::fireworks_fx1, SpinFx::Kind::Firework, SpinFx::kFireworkLife},
    {ItemID::fireworks_fx2, SpinFx::Kind::Firework, SpinFx::kFireworkLife},
    {ItemID::fireworks_fx3, SpinFx::Kind::Firework, SpinFx::kFireworkLife},
    {ItemID::fireworks_fx4, SpinFx::Kind::Firework, SpinFx::kFireworkLife},
    {ItemID::fireworks_fx5, SpinFx::Kind::Firework, SpinFx::kFireworkLife},
    {ItemID::fx_coin, SpinFx::Kind::Coins, 0},
};

// Appends one piece as the last child, so the calls' order gives the piece its index in pieces_.
void AddPiece(engine::SceneObject& root, std::string_view sprite, Vec2 size) {
    // The piece is named after its sprite, so art loaded after the template was made is found.
    engine::SceneObject* o = engine::SceneObject::Create(std::string(sprite), &root);
    auto* rt = o->AddComponent<engine::ui::RectTransform>();
    rt->SetAnchors({0.5f, 0.5f}, {0.5f, 0.5f});
    rt->SetPivot({0.5f, 0.5f});
    rt->SetSizeDelta(size);
    auto* img = o->AddComponent<engine::ui::Image>();
    img->SetSprite(engine::Sprites::TryFind(sprite));
    img->preserveAspect = true;
    // The pieces are decoration and must not catch touches meant for the controls under them.
    img->raycastTarget = false;
}

// Returns a detached tree that the caller owns; nothing here puts it into a scene or a registry.
std::unique_ptr<engine::SceneObject> Make(const Spec& spec) {
    auto root = engine::SceneObject::CreateDetached(EnumUtil::ToString(spec.id));
    auto* rt = root->AddComponent<engine::ui::RectTransform>();
    // With a root of no size, the centred anchors of all pieces fall on one point, the origin of
    // their motion.
    rt->SetSizeDelta({0, 0});
    SpinFx* fx = root->AddComponent<SpinFx>();
    fx->id = spec.id;
    fx->kind = spec.kind;
    // A life of 0 turns autoKill off, which is how the coins keep hopping until something else
    // kills them.
    fx->autoKill = spec.liveTime > 0;
    fx->liveTime = spec.liveTime;
    switch (spec.kind) {
        case SpinFx::Kind::Confetti:
            // The six pictures take turns: with 26 pieces, confetti_1 and confetti_2 come five
            // times and the other four come four times. Those first two are the oblong papers.
            for (int i = 0; i < kConfettiPieces; ++i)
                AddPiece(*root, "fx/confetti_" + std::to_string(i % 6 + 1), i % 6 < 2 ? Vec2{15, 10} : Vec2{14, 14});
            break;
        case SpinFx::Kind::Firework: {
            // The picture number comes from the distance between ids, so the five firework ids
            // must stay consecutive: fireworks_fx3 is 52 - 50 + 1 = 3, "fx/firework_3".
            int n = static_cast<int>(spec.id) - static_cast<int>(ItemID::fireworks_fx1) + 1;
            // The burst must be added before the sparks, since Reset and Place treat index 0 as
            // the burst.
            AddPiece(*root, "fx/firework_" + std::to_string(n), {150, 150});
            for (int i = 0; i < kFireworkSparks; ++i) AddPiece(*root, "fx/star", {18, 18});
            break;
        }
        case SpinFx::Kind::Coins:
            for (int i = 0; i < kCoins; ++i) AddPiece(*root, "fx/coin", {34, 34});
            break;
    }
    return root;
}

}  // namespace

void SpinFx::Initialize() {
    Item::Initialize();
    // Must be 0 before the Reset calls below: they stamp each birth from age_, and the coins' case
    // tells an emission from a later hop by it.
    age_ = 0;
    pieces_.assign(transform().childCount(), Piece{});
    for (size_t i = 0; i < pieces_.size(); ++i)
        if (auto* img = gameObject().GetChild(i)->GetComponent<engine::ui::Image>(); img && !img->sprite())
            img->SetSprite(engine::Sprites::TryFind(gameObject().GetChild(i)->name()));
    for (size_t i = 0; i < pieces_.size(); ++i) Reset(i, pieces_[i]);
    // Writes the fresh state to the children at once, so they do not keep the last emission's look
    // until the next Update.
    Place();
}

// Gives a piece a new random start, born at the current age_. Initialize calls it for every piece,
// Update again for each coin whose life has run out.
void SpinFx::Reset(size_t index, Piece& p) {
    using engine::Random;
    p.born = age_;
    p.rotation = Random::Range(0.0f, 360.0f);
    switch (kind) {
        case Kind::Confetti: {
            // A fan upwards; each piece flutters (slow fall, fast spin).
            float a = Random::Range(55.0f, 125.0f) * engine::kDeg2Rad;
            float speed = Random::Range(380.0f, 720.0f);
            p.position = {Random::Range(-20.0f, 20.0f), 0};
            p.velocity = {std::cos(a) * speed, std::sin(a) * speed};
            p.spin = Random::Range(-540.0f, 540.0f);
            p.life = kConfettiLife;
            break;
        }
        case Kind::Firework:
            if (index == 0) {
                p.position = {0, 0};
                p.velocity = {0, 0};
                p.rotation = Random::Range(0.0f, 45.0f);
                p.spin = 30;
            } else {
                // Ten sparks share the circle in steps of 36 degrees, each shifted by up to 0.2
                // radians (about 11 degrees). Spark 5 leaves near 180 degrees, to the left.
                float a = (static_cast<float>(index) / kFireworkSparks) * 2 * engine::kPi + Random::Range(-0.2f, 0.2f);
                float speed = Random::Range(160.0f, 260.0f);
                p.position = {0, 0};
                p.velocity = {std::cos(a) * speed, std::sin(a) * speed};
                p.spin = Random::Range(-360.0f, 360.0f);
            }
            p.life = kFireworkLife;
            break;
        case Kind::Coins: {
            float a = Random::Range(70.0f, 110.0f) * engine::kDeg2Rad;
            float speed = Random::Range(420.0f, 620.0f);
            p.position = {0, 0};
            p.velocity = {std::cos(a) * speed, std::sin(a) * speed};
            p.spin = 0;
            p.rotation = 0;
            p.life = kCoinLoop;
            // The first coins leave one after another, not all at once.
            if (age_ == 0) p.born = -static_cast<float>(index) * kCoinLoop / kCoins;
            break;
        }
    }
}

void SpinFx::Update() {
    if (!isRegistered()) return;
    float dt = engine::Time::deltaTime();
    age_ += dt;
    for (size_t i = 0; i < pieces_.size(); ++i) {
        Piece& p = pieces_[i];
        if (age_ < p.born) continue;
        float drag = kind == Kind::Confetti && p.velocity.y < 0 ? 0.35f : 1.0f;  // paper floats down
        // Velocity changes before position, so this frame's pull already counts in this frame's
        // move. Falling confetti gets 0.35 * 1100 = 385 units per second squared, rising confetti
        // the full 1100.
        p.velocity.y += kGravity * drag * dt;
        // The floor of 0 matters on a long frame: at dt = 1 the factor would be -0.2 and the paper
        // would fly backwards.
        if (kind == Kind::Confetti) p.velocity.x *= std::max(0.0f, 1 - 1.2f * dt);
        if (kind == Kind::Firework) p.velocity = p.velocity * std::max(0.0f, 1 - 2.5f * dt);
        // Gives back 880 of the 1100 units of gravity, so a spark is left with a downward pull of
        // 220.
        if (kind == Kind::Firework && i > 0) p.velocity.y += -kGravity * 0.8f * dt;  // sparks hang
        p.position = p.position + p.velocity * dt;
        p.rotation += p.spin * dt;
        // Only coins start over. Confetti and firework pieces past their life stay invisible,
        // because Place holds t at 1, where their alpha is 0.
        if (kind == Kind::Coins && age_ - p.born >= p.life) Reset(i, p);
    }
    Place();
}

void SpinFx::Place() {
    for (size_t i = 0; i < pieces_.size() && i < transform().childCount(); ++i) {
        engine::SceneObject* o = gameObject().GetChild(i);
        auto* rt = o ? o->GetComponent<engine::ui::RectTransform>() : nullptr;
        auto* img = o ? o->GetComponent<engine::ui::Image>() : nullptr;
        // A child that lacks either component is passed over, but it still uses up its index.
        if (!rt || !img) continue;
        const Piece& p = pieces_[i];
        // The share of the life that has passed, from 0 to 1. Every case of Reset sets a life
        // above 0, so the division holds.
        float t = std::clamp((age_ - p.born) / p.life, 0.0f, 1.0f);
        bool waiting = age_ < p.born;
        rt->SetAnchoredPosition(p.position);
        rt->transform().SetLocalRotation(p.rotation);
        float alpha = waiting ? 0 : 1;
        float scale = 1;
        switch (kind) {
            case Kind::Confetti:
                // Opaque until t = 0.7, about 1.54 of the 2.2 seconds, then a straight fade to
                // nothing.
                alpha *= std::clamp((1 - t) / 0.3f, 0.0f, 1.0f);
                // A paper turning over: the width swings.
                scale = 0.55f + 0.45f * std::abs(std::cos((age_ - p.born) * 9 + static_cast<float>(i)));
                rt->transform().SetLocalScale({scale, 1, 1});
                break;
            case Kind::Firework:
                // The burst begins to fade at t = 0.375, the sparks earlier, at about 0.23.
                alpha *= i == 0 ? std::clamp(1.6f * (1 - t), 0.0f, 1.0f) : std::clamp(1.3f * (1 - t), 0.0f, 1.0f);
                // The square root makes the burst open fast and then slow down: 0.25 at the start,
                // 0.8 at t = 0.25, 1.35 at the end. Sparks shrink to half their size.
                scale = i == 0 ? 0.25f + 1.1f * std::sqrt(t) : 1 - 0.5f * t;
                rt->transform().SetLocalScale({scale, scale, 1});
                break;
            case Kind::Coins:
                // Fades over the last quarter of the hop, so the jump back to the anchor is not
                // seen.
                alpha *= std::clamp((1 - t) / 0.25f, 0.0f, 1.0f);
                // A coin spinning on its edge.
                rt->transform().SetLocalScale({std::abs(std::cos((age_ - p.born) * 7)) * 0.8f + 0.2f, 1, 1});
                break;
        }
        img->SetColor(img->color().WithAlpha(alpha));
    }
}

bool EmitSpinFxAt(ItemID id, const std::vector<engine::Ref<engine::ui::RectTransform>>& places) {
    // Must come before the random pick, which would otherwise index an empty vector.
    if (places.empty()) return false;
    engine::ui::RectTransform* place = places[engine::Random::Range(0, static_cast<int>(places.size()))].Get();
    Item* fx = ContentPoolable::Emit(id);
    if (!fx) return false;
    // The place is tested only after the emission, so this branch also returns an effect whose
    // place is gone. Killing it keeps it from staying out of the pool unseen.
    if (fx->id != id || !place) {
        fx->Kill();
        return false;
    }
    fx->transform().SetParent(&place->transform(), false);
    // A reused effect may come from another parent, so scale and position are set again to sit
    // exactly on this place.
    fx->transform().SetLocalScale({1, 1, 1});
    fx->transform().SetLocalPosition({0, 0, 0});
    return true;
}

void RegisterSpinFxTemplates(Content& registry) {
    // The static's initializer runs on the first call only; later calls, for later scenes, hand
    // the same objects to their registry.
    static const std::vector<engine::SceneObject*> templates = [] {
        std::vector<engine::SceneObject*> all;
        for (const Spec& spec : kSpecs) all.push_back(&Content::KeepTemplate(Make(spec)));
        return all;
    }();
    for (engine::SceneObject* tmpl : templates) {
        ItemID id = tmpl->GetComponent<SpinFx>()->id;
        // A template whose id is already found is skipped, which makes repeated calls harmless.
        if (Content::GetPrefab<Item>([id](Item& i) { return i.id == id; })) continue;
        registry.Register(*tmpl);
    }
}

}  // namespace game
