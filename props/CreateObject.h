#pragma once
// A trigger volume that, when something with the given tag enters, creates an
// object somewhere else and an effect at itself, and then removes itself.

#include "engine/core/Assets.h"
#include "engine/core/Component.h"
#include "engine/core/LevelLoader.h"
#include "engine/core/Transform.h"

#include <string>

namespace wf {

class CreateObject final : public Component {
public:
    std::string TagName;        ///< tag of what sets it off
    Asset<Template> pref;       ///< the object to create
    Ref<Transform> Position;    ///< where to create it (with the trigger's rotation)
    Asset<Template> SoundPref;  ///< effect created at the trigger

    void onTriggerEnter(Collider& other) override;
};

}  // namespace wf
