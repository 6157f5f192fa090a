#pragma once
// Switches an object off while it is far from the main camera and on while it is near.

#include "engine/core/Component.h"
#include "engine/core/Ref.h"

namespace wf {

class GameObject;

class CustomLoD final : public Component {
public:
    Ref<GameObject> mCamera;  ///< runtime: the main camera's object (tagged "MainCamera"), found at start
    float Distance = 0;       ///< switching distance, units: on while strictly nearer, off otherwise
    /// The object switched on and off. It must not be this component's object or one of its
    /// parents: switching that off would stop this component, so such a target is refused at start.
    Ref<Transform> target;

    /// Remembers the main camera's object.
    void start() override;
    /// Switches `target`'s object on when its distance to the camera is below Distance, else off.
    void update() override;

private:
    bool refused_ = false;
};

}  // namespace wf
