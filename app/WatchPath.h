#pragma once
// What `--watch` can watch, and how it is read each frame (or physics tick).
//
//   Object/Component/field    a field, designer or runtime ("Player/CharacterMotor/grounded")
//   …/field.member[2].x       inside it: a record's member, a list entry, a vector's x y z w,
//                             a colour's r g b a ("Player/CharacterMotor/movement.velocity.y")
//   Object/Component[1]/…     the second component of that type on the object
//   Object/Component/enabled  whether the component is switched on (isActiveAndEnabled too)
//   Object/GameObject/active  the object's own flag (activeSelf, activeInHierarchy, tag, layer, name)
//   Object/Transform/position position, localPosition, eulerAngles, localEulerAngles, localScale, lossyScale
//   Object/Text/visible       a UI graphic (Text, Image…) is drawn: switched on and its alpha above 0
//   Object/Image/alpha        the alpha it is drawn with: colour × fade × canvas groups
//   Object/Animator/state     the animator's state (nextState while fading, normalizedTime,
//                             inTransition), and parameters.NAME for a parameter's value
//   Time.timeScale            also Time.time, Time.unscaledTime, Time.frameCount, Time.deltaTime
//   AudioListener.volume      the global listener volume
//   Cursor.lockState          "None", "Locked" or "Confined"; Cursor.visible
//   Screen.orientation        the orientation the game asks for; Screen.width, Screen.height
//   Input.deviceOrientation   how the device is held
//   Scene.index               the running scene's build index
//
// The object part is a name, a path of names or "Name[i]" (see ObjectPath.h). An object
// that is not in the running scene reads null.

#include "engine/core/Field.h"

#include <map>
#include <set>
#include <string>
#include <vector>

namespace wf {

class World;
struct GameData;

/// One step inside a field: ".member" or "[index]".
struct WatchStep {
    std::string member;
    int index = -1;
};

/// One `--watch`.
struct Watch {
    std::string text;       ///< as given
    std::string global;     ///< "Time.timeScale"…; empty for an object's value
    std::string object;     ///< name, path or "Name[i]"
    std::string component;  ///< type name, "Transform" or "GameObject"
    int componentIndex = 0;
    std::string field;  ///< the first name of the field part
    std::vector<WatchStep> steps;
};

/// Reads "Object/Component/field…" or a global name; false with the reason in `error`.
bool parseWatch(const std::string& text, Watch& out, std::string& error);

/// The value now, as JSON; null when the object, component or entry is not there.
Json readWatch(World& world, const Watch& watch);

/// Names of the objects of a game: of its scenes and templates, and of the running world.
struct KnownObjects {
    std::set<std::string> names;
    std::set<std::string> paths;
    std::map<std::string, std::set<std::string>> components;  ///< by name and by path: type names

    /// Gathers the running world's objects, every scene of `game` and every template under the
    /// content folder's templates/.
    static KnownObjects collect(World& world);
};

/// Why the watch names nothing ("CharacterMotor has no field 'x' (did you mean 'y'?)"), or "".
std::string checkWatch(const Watch& watch, const KnownObjects& known);

}  // namespace wf
