#pragma once
// A level's exit volume: the right object walking in stores the next level as
// the progress and loads it. Registered as "EndLevel" (opened by the player)
// and "EndLevel2" (opened by the object tagged "yer").

#include "engine/core/Component.h"

#include <string>

namespace wf {

class EndLevel final : public Component {
public:
    int SceneNumber = 0;  ///< build index of the next level

    /// An object with this member's tag stores "CurrentLevel" = SceneNumber, then loads that scene.
    void onTriggerEnter(Collider& other) override;
    /// The whole tag that opens this member's exit ("Player" or "yer").
    const std::string& openingTag() const;
};

}  // namespace wf
