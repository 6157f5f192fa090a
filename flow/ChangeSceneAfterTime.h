#pragma once
// Loads a scene once a delay has passed: for scenes that only play out, such
// as intros. Stores no progress.

#include "engine/core/Component.h"

namespace wf {

class ChangeSceneAfterTime final : public Component {
public:
    float Timeout = 0;    ///< seconds to wait
    int SceneNumber = 0;  ///< build index to load
    float timeout = 0;    ///< runtime: seconds elapsed since the first frame

    /// Adds the frame time; once it is strictly past Timeout, asks for SceneNumber every frame.
    void update() override;
};

}  // namespace wf
