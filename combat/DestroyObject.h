#pragma once
// A lifetime only, for hit-boxes and effects that stay where they are made.

#include "engine/core/Core.h"

namespace wf {

class DestroyObject final : public Component {
public:
    float duration = 1.5f;  ///< lifetime, seconds of game time

    /// Schedules the removal of this object.
    void start() override;
};

}  // namespace wf
