#include "siege/GameSettings.h"

#include "engine/core/Registry.h"
#include "engine/core/World.h"
#include "engine/store/StoreModule.h"
#include "engine/ui/UiModule.h"

#include <string>

namespace wf {

namespace {
struct KillCounter {
    int unitDie = 0;
};
}  // namespace

int& GameSettings::unitDie(World& world) {
    return world.statics<KillCounter>().unitDie;
}

void GameSettings::start() {
    roundtimeot = RoundLife;
    unitDie(world()) = 0;
}

void GameSettings::update() {
    const float dt = time().deltaTime;
    if (unitDie(world()) >= needUnitDie) win = true;
    if (!win && roundtimeot > 0) roundtimeot -= dt;
    if (roundtimeot < 0) lose = true;
    if (win) {
        timeout += dt;
        if (timeout >= kResultPause) {
            settingsOf(world()).setInt("CurrentLevel", SceneNumber);
            world().loadScene(SceneNumber);
            winLoadRequested_ = true;
        }
    }
    // A win and a loss ending their shared pause together settle for the win, so the stored
    // progress and the scene played agree: once won, the loss never restarts the level, and once
    // the win's load is asked for, the loss does nothing at all.
    if (lose && !winLoadRequested_) {
        timeout += dt;
        if (timeout >= kResultPause && !win) world().reloadScene();
    }
}

void GameSettings::onGUI() {
    Gui& gui = guiOf(world());
    const Vec2 screen = uiOf(world()).screenSize();
    const int w = static_cast<int>(screen.x), h = static_cast<int>(screen.y);
    const Rect result{float(w / 2 - 50), float(h / 2 - 15), 150, 30};
    if (win) gui.label(result, "Win", GuiStyle);
    if (lose) gui.label(result, "Lose", GuiStyle);
    gui.label(Rect{float(w - 180), 30, 100, 20}, "Time:" + std::to_string(static_cast<int>(roundtimeot)));
}

namespace {
const Registration<GameSettings> kGameSettings("GameSettings", [](auto& t) {
    WF_FIELDS(t, needUnitDie, RoundLife, GuiStyle, SceneNumber);
    WF_STATE(t, roundtimeot, win, lose, timeout);
});
}  // namespace

}  // namespace wf
