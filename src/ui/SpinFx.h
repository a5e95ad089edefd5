#pragma once
// The reward spin's pooled interface effects, drawn by the canvas they are parented to:
//
// - `fx_hoa_giay` (37): a puff of confetti that flies up and flutters down, then goes back to
//   its pool (kConfettiLife seconds).
// - `fireworks_fx1..5` (50-54): a coloured burst that grows and fades with sparks flying out.
// - `fx_coin` (55): coins that hop out of the anchor and fall, again and again, until the spin
//   returns the effect to its pool.
//
//     RegisterSpinFxTemplates(registry);               // once per game scene
//     Item* fx = ContentPoolable::Emit(ItemID::fx_hoa_giay);
//
// Every piece is a child Image; an emission starts every piece over, so a reused effect never
// shows the last life's positions. The pieces move in game time (the spin keeps time running).

#include <cstdint>
#include <vector>

#include "board/ContentPoolable.h"
#include "board/ItemID.h"
#include "platform/Math.h"
#include "platform/scene/Ref.h"

namespace engine::ui {
class RectTransform;
}

namespace game {

class Content;

class SpinFx : public engine::ComponentT<SpinFx, Item> {
public:
    enum class Kind : uint8_t { Confetti, Firework, Coins };
    static constexpr float kConfettiLife = 2.2f;
    static constexpr float kFireworkLife = 1.1f;

    Kind kind = Kind::Confetti;

    void Initialize() override;
    void Update() override;

    // Seconds since the emission (tests read it).
    float age() const { return age_; }

private:
    struct Piece {
        engine::Vec2 position, velocity;
        float spin = 0, rotation = 0, born = 0, life = 1;
    };
    void Reset(size_t index, Piece& piece);
    void Place();

    std::vector<Piece> pieces_;
    float age_ = 0;
};

// Emits the effect `id` at one of `places`, chosen at random, as a child of it; false when none
// could be emitted (no place, or the pool gave something else).
bool EmitSpinFxAt(ItemID id, const std::vector<engine::Ref<engine::ui::RectTransform>>& places);

// Adds the five kinds of template (confetti, five fireworks, coins) to the registry unless it
// has them already; the templates are made once and kept for the process.
void RegisterSpinFxTemplates(Content& registry);

}  // namespace game
