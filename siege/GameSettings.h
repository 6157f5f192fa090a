#pragma once
// The rules of a siege level: win by reaching needUnitDie hits on "Human"
// targets before RoundLife seconds run out. Two seconds after the result a win
// stores "CurrentLevel" = SceneNumber and opens that scene; a loss restarts the
// level. Shows "Win", "Lose" and the time left.

#include "engine/core/Component.h"
#include "engine/ui/GUIStyle.h"

namespace wf {

class World;

class GameSettings final : public Component {
public:
    int needUnitDie = 0;  ///< hits needed to win
    float RoundLife = 0;  ///< seconds allowed; 0: the clock never runs and the level cannot be lost
    GUIStyle GuiStyle;    ///< style of the "Win" and "Lose" labels
    int SceneNumber = 0;  ///< build index opened (and stored) after a win

    float roundtimeot = 0;  ///< runtime: seconds left
    bool win = false;       ///< runtime: the kill counter reached needUnitDie
    bool lose = false;      ///< runtime: the time ran out
    float timeout = 0;      ///< runtime: seconds of the pause after the result

    /// Seconds from the result to the scene change.
    static constexpr float kResultPause = 2;

    /// The kill counter, shared by the whole program: raised by Bullet, reset here at each start,
    /// kept across scene changes.
    static int& unitDie(World& world);

    /// Starts the clock and resets the kill counter.
    void start() override;
    /// Settles win and loss, runs the clock and, after the pause, changes the scene.
    void update() override;
    /// "Win" or "Lose" in the middle, "Time:" and the whole seconds left at the top right.
    void onGUI() override;

private:
    bool winLoadRequested_ = false;
};

}  // namespace wf
