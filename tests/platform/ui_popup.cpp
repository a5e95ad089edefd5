/*
 * Checks popup animations and interface fades by stepping frames of 1/60 s and comparing the state
 * at known frame counts. A PopupAnimator plays named states that change its object's scale and
 * canvas group alpha, and reports each end through onStateEnd. Fades are tweens on images, labels
 * and canvas groups, followed to their end value, to a kill or to the destruction of their target.
 * Both tests set the time scale to 0 to show what still runs while the game is paused.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "UIFixture.h"
#include "platform/Time.h"

using namespace uitest;

namespace {

// Plays a state from its own Update, as a popup's opening does.
struct Opener : ComponentT<Opener> {
    // Must be set before the first frame, as Update uses it without a check.
    PopupAnimator* anim = nullptr;
    bool done = false;
    void Update() override {
        // The call repeats each frame until Play returns true, and is not made again after that.
        if (!done) done = anim->Play("Open");
    }
};

class Popups : public UITest {
protected:
    void TearDown() override {
        // The time scale is global, so it is restored here even if a failed assertion ended the
        // test while it was 0.
        Time::SetTimeScale(1);
        UITest::TearDown();
    }
};

TEST_F(Popups, AnimatorStatesRunTheirClipsOnRealTime) {
    SceneObject* popup = Place(canvas, "popup", {0, 0, 450, 975});
    auto* anim = popup->AddComponent<PopupAnimator>();
    auto* group = popup->GetComponent<CanvasGroup>();
    ASSERT_NE(group, nullptr) << "the fade needs a canvas group; the animator adds one";
    std::vector<std::string> ended;
    anim->onStateEnd.AddListener([&](const std::string& s) { ended.push_back(s); });
    // An unknown state is refused and leaves the animator without a current state or clip.
    EXPECT_FALSE(anim->Play("Spin"));
    EXPECT_EQ(anim->GetCurrentAnimatorStateInfo(0).name, "");
    EXPECT_EQ(anim->currentClip(), nullptr);

    Time::SetTimeScale(0);  // a pausing popup stops game time; its animation still runs
    struct Case {
        const char* state;
        float length;
        float startScale, endScale, endAlpha;
    };
    const Case cases[] = {{"Open", 0.3f, 0.6f, 1.0f, 1.0f}, {"Close", 0.2f, 1.0f, 0.8f, 0.0f}};
    for (const Case& c : cases) {
        ASSERT_TRUE(anim->Play(c.state));
        AnimatorStateInfo info = anim->GetCurrentAnimatorStateInfo(0);
        EXPECT_TRUE(info.IsName(c.state));
        EXPECT_FLOAT_EQ(info.length, c.length);
        EXPECT_FLOAT_EQ(anim->currentClipLength(), c.length);
        EXPECT_FLOAT_EQ(info.normalizedTime, 0);
        // No frame has run since Play, so Play itself has to apply the first pose.
        EXPECT_NEAR(popup->transform().localScale().x, c.startScale, 1e-5f);
        // Open takes 0.3 * 60 = 18 frames: 9 reach the middle, 8 more are still playing, and the
        // last one ends it. Close takes 12, as 6 + 5 + 1. Rounding keeps the count right if the
        // float product falls just short of a whole number.
        int frames = static_cast<int>(std::lround(c.length * 60));
        Frames(frames / 2);
        EXPECT_NEAR(anim->GetCurrentAnimatorStateInfo().normalizedTime, 0.5f, 1e-3f) << c.state;
        EXPECT_TRUE(anim->isPlaying());
        Frames(frames - frames / 2 - 1);
        EXPECT_TRUE(anim->isPlaying()) << c.state << " ends after its full length, not before";
        Frames();
        EXPECT_FALSE(anim->isPlaying());
        EXPECT_FLOAT_EQ(anim->GetCurrentAnimatorStateInfo().normalizedTime, 1);
        EXPECT_FLOAT_EQ(popup->transform().localScale().x, c.endScale);
        EXPECT_FLOAT_EQ(group->alpha, c.endAlpha);
        Frames(5);  // the end pose holds and the end is reported once
    }
    EXPECT_EQ(ended, (std::vector<std::string>{"Open", "Close"}));
    EXPECT_EQ(Time::time(), 0.0f);

    // Started during a frame (before or after the animator's own update), the clip counts from
    // the next frame: 18 frames of 1/60 s for the 0.3 s opening.
    for (bool openerFirst : {true, false}) {
        SceneObject* host = SceneObject::Create("host");
        // The order of adding components sets which updates first, so the two passes put the
        // opener on either side of the animator.
        auto* opener = openerFirst ? host->AddComponent<Opener>() : nullptr;
        auto* a = host->AddComponent<PopupAnimator>();
        if (!opener) opener = host->AddComponent<Opener>();
        opener->anim = a;
        // One frame for the opener to call Play, then 17 of the clip: 17 / 60 = 0.283 s is still
        // short of 0.3 s.
        Frames(1 + 17);
        EXPECT_TRUE(a->isPlaying()) << openerFirst;
        Frames();
        EXPECT_FALSE(a->isPlaying()) << openerFirst;
    }
}

TEST_F(Popups, FadesReachTheirEndValuesAndDieWithTheirObject) {
    SceneObject* o = Place(canvas, "o", {0, 0, 100, 100});
    auto* image = o->AddComponent<ui::Image>();
    SceneObject* l = Place(o, "label", {0, 0, 100, 30});
    auto* label = l->AddComponent<Text>();
    auto* group = o->AddComponent<CanvasGroup>();
    image->type = ImageType::Filled;

    struct Case {
        const char* name;
        std::function<Tween()> start;
        std::function<float()> read;
        float end;
    };
    // Rows share their targets, so each starts from what earlier ones left: the image's alpha goes
    // to 0.25 in the first row and back to 1 in the colour row.
    const Case cases[] = {
        {"image alpha", [&] { return UITweens::Fade(*image, 0.25f, 0.5f); }, [&] { return image->color().a; },
         0.25f},
        {"label alpha", [&] { return UITweens::Fade(*label, 0, 0.5f); }, [&] { return label->color().a; }, 0},
        {"group alpha", [&] { return UITweens::Fade(*group, 0.5f, 0.5f); }, [&] { return group->alpha; }, 0.5f},
        {"colour", [&] { return UITweens::Color(*image, Color(1, 0, 0, 1), 0.5f); },
         [&] { return image->color().g; }, 0},
        {"fill", [&] { return UITweens::FillAmount(*image, 0.3f, 0.5f); }, [&] { return image->fillAmount(); },
         0.3f},
    };
    for (const Case& c : cases) {
        c.start();
        // Half a second is 30 frames, so 15 is halfway and 15 + 20 passes the end by five. The end
        // value is compared exactly: a fade has to land on it, not near it.
        Frames(15);
        EXPECT_GT(std::fabs(c.read() - c.end), 1e-3f) << c.name << " is under way";
        Frames(20);
        EXPECT_EQ(c.read(), c.end) << c.name;
    }

    // On real time a fade finishes while the game is paused.
    Time::SetTimeScale(0);
    UITweens::Fade(*group, 1, 0.25f).SetUpdate(true);
    Frames(20);
    EXPECT_EQ(group->alpha, 1);
    // The fades below run on game time again.
    Time::SetTimeScale(1);

    // Killing the object's tweens stops its fades where they are.
    UITweens::Fade(*image, 1, 1);
    Frames(10);
    float mid = image->color().a;
    EXPECT_EQ(Tweens::Kill(*o), 1);
    Frames(10);
    EXPECT_EQ(image->color().a, mid);

    // A fade outlives neither its component nor its object.
    Tween t = UITweens::Fade(*label, 1, 1);
    // This removes just the component and leaves its object, while the later Destroy takes the
    // whole object. The tween handles can still be asked after their targets are gone.
    Destroy(label);
    Frames(2);
    EXPECT_FALSE(t.IsActive());
    Tween u = UITweens::Fade(*image, 0, 1);
    Destroy(o);
    Frames(2);
    EXPECT_FALSE(u.IsActive());
}

}  // namespace
