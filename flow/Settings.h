#pragma once
// The main menu: new game, continue from the stored level, quit, and the
// click sound of the menu's other buttons. The menu's buttons call these.

#include "engine/audio/AudioSource.h"
#include "engine/core/Component.h"
#include "engine/core/Ref.h"

namespace wf {

class Settings final : public Component {
public:
    // Stored-settings keys that other components read and write.
    static constexpr const char* kNewGameKey = "NewGame";            ///< int: 1 once a game was continued
    static constexpr const char* kCurrentLevelKey = "CurrentLevel";  ///< int: build index to continue at

    Ref<AudioSource> ASSound;    ///< the menu's click sound
    int NewGameLevelNumber = 0;  ///< build index of the first level

    /// Stores "NewGame" 0 and "CurrentLevel" 1, then loads NewGameLevelNumber.
    void StartGame();
    /// Loads the stored "CurrentLevel" (0, the menu, when never stored) and stores "NewGame" 1.
    void ContinueGame();
    /// Asks the program to quit.
    void QuitGame();
    /// Plays the click sound from its start.
    void NextWindow();
    /// Plays the click sound from its start.
    void PlaySound();
};

}  // namespace wf
