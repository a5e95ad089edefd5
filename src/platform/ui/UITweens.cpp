/*
 * Builds tweens that drive one property of an interface component through a getter and setter
 * pair. Every overload goes through Make, which adds the life link and the kill target.
 */
#include "platform/ui/UITweens.h"

#include "platform/ui/CanvasGroup.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/Image.h"

namespace engine::ui {

namespace {

// A tween guarded by the component's life and tagged with its object.
template <class T>
Tween Make(const Component& owner, std::function<T()> getter, std::function<void(const T&)> setter, T to,
           float duration) {
    // The getter and setter hold plain references to the component, so the link to its life must
    // stay: without it a tick after its destruction would use a dangling reference.
    return Tweens::manager()
        .To<T>(std::move(getter), std::move(setter), to, duration)
        .SetLink(Tweens::LinkTo(owner))
        .SetTarget(static_cast<const Object*>(&owner.gameObject()));
}

}  // namespace

Tween UITweens::Fade(Graphic& g, float to, float duration) {
    // Alpha is written into the colour the graphic has at that moment, so red, green and blue
    // changes made during the fade survive.
    return Make<float>(
        g, [&g] { return g.color().a; }, [&g](float a) { g.SetColor(g.color().WithAlpha(a)); }, to, duration);
}

Tween UITweens::Fade(CanvasGroup& group, float to, float duration) {
    return Make<float>(
        group, [&group] { return group.alpha; }, [&group](float a) { group.alpha = a; }, to, duration);
}

Tween UITweens::Color(Graphic& g, engine::Color to, float duration) {
    return Make<engine::Color>(
        g, [&g] { return g.color(); }, [&g](const engine::Color& c) { g.SetColor(c); }, to, duration);
}

Tween UITweens::FillAmount(Image& image, float to, float duration) {
    return Make<float>(
        image, [&image] { return image.fillAmount(); }, [&image](float f) { image.SetFillAmount(f); }, to,
        duration);
}

}  // namespace engine::ui
