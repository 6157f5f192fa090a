/*
 * Checks that a HealthBar2 passes the health in a Status on to a Slider and tints a fill image
 * from a colour gradient. Each case loads a canvas with the slider and the fill beside a hero who
 * has both components, runs one frame and compares the results.
 */
#include "combat/HealthBar2.h"
#include "combat/Status.h"
#include "tests/combat/CombatTestSupport.h"

#include <gtest/gtest.h>

namespace wf {
namespace {

using namespace combat;

TEST(HealthBar2, FollowsHealthAndColoursTheFillByTheGradient) {
    // `value` is the raw health the slider should show, and `fraction` is health divided by
    // maxHealth, the place where the gradient is sampled.
    struct Case {
        int health, maxHealth;
        float value, fraction;
    };
    // Red when empty, green when full; a ceiling of 0 reads as an empty bar.
    const Case cases[] = {
        {50, 100, 50, 0.5f}, {100, 100, 100, 1}, {0, 100, 0, 0}, {30, 60, 30, 0.5f}, {0, 0, 0, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.health) + "/" + std::to_string(c.maxHealth));
        CombatWorld s;
        s.load({R"({"name": "Canvas", "components": [{"type": "Canvas"}], "children": [
                     {"name": "Slider", "components": [{"type": "RectTransform"}, {"type": "Slider"}]},
                     {"name": "Fill", "components": [{"type": "RectTransform"}, {"type": "Image"}]}]})",
                R"({"name": "Hero", "tag": "Player", "components": [
                     {"type": "Status", "fields": {"health": )" +
                    std::to_string(c.health) + R"(, "maxHealth": )" + std::to_string(c.maxHealth) + R"(}},
                     {"type": "HealthBar2", "fields": {"player": null, "HealthSlider": "Canvas/Slider",
                      "Fill": "Canvas/Fill",
                      "colorGrad": {"colors": [[0, "#ff0000"], [1, "#00ff00"]], "alphas": [[0, 1], [1, 1]]}}}]})"});
        s.step();
        const HealthBar2& bar = s.component<HealthBar2>("Hero");
        // The scene sets `player` to null, so the bar has to find the hero by itself within the
        // first frame.
        EXPECT_EQ(&*bar.player, &s.object("Hero"));
        const Slider& slider = s.component<Slider>("Slider");
        EXPECT_FLOAT_EQ(slider.maxValue, static_cast<float>(c.maxHealth));
        EXPECT_FLOAT_EQ(slider.value, c.value);
        const Color fill = s.component<UiImage>("Fill").color;
        // Between red at 0 and green at 1 the red part is 1 - fraction and the green part is the
        // fraction: 30 of 60 gives 0.5 for both.
        EXPECT_NEAR(fill.r, 1 - c.fraction, 1e-5f);
        EXPECT_NEAR(fill.g, c.fraction, 1e-5f);
        // A plain float division of 0 by 0 would give NaN, which the case with a maximum of 0 must
        // not let through to the colour.
        EXPECT_FALSE(std::isnan(fill.r));
    }
}

}  // namespace
}  // namespace wf
