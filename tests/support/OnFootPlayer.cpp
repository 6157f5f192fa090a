/*
 * Builds the player for on-foot tests as scene text and supplies what that text refers to.
 * Components are registered by name when the program starts, before a scene can mention them.
 * TouchPlayerScene then puts materials, clips and the animator controller into the asset store,
 * starts recording sounds and loads the scene last. Objects find each other by name, so the names
 * in the player's fields must match the objects added after it.
 */
#include "tests/support/OnFootPlayer.h"

#include "engine/anim/AnimatorController.h"
#include "engine/audio/AudioClip.h"
#include "engine/controls/DragJoystick.h"
#include "engine/core/Registry.h"
#include "engine/physics/Collider.h"

namespace wf::test {

namespace {

const Registration<PlatformMover> kPlatformMover("TestPlatformMover",
                                                 [](auto& t) { WF_FIELDS(t, velocity, spin); });

const Registration<MotorListener> kMotorListener("TestMotorListener", [](auto& t) {
    WF_OPS(t, OnJump, OnFall, OnLand, OnExternalVelocity);
});

// Kept to one state, as only the parameters matter to the code that sets them; their names and
// types must match what it asks for.
const char* kAnimatorController = R"({
    "parameters": [{"name": "MovementSpeed", "type": "float"}, {"name": "Jump", "type": "bool"},
                   {"name": "Swim", "type": "bool"}, {"name": "SwimmingIdle", "type": "bool"}],
    "states": [{"name": "Locomotion"}]})";

}  // namespace

std::string player(Vec3 position, const std::string& motorFields, const std::string& moreComponents) {
    // motorFields is inserted as a whole JSON object, so it needs its braces, while moreComponents
    // is a bare list and gets its leading comma here only when it is not empty.
    return R"({"name": "Player", "tag": "Player", "position": )" + vec(position) +
           R"(, "components": [{"type": "CharacterController"}, {"type": "CharacterMotor", "fields": )" +
           motorFields + R"(}, {"type": "TestMotorListener"})" +
           (moreComponents.empty() ? "" : ", " + moreComponents) + "]}";
}

void PlatformMover::fixedUpdate() {
    const float dt = time().deltaTime;
    // Moves the transform directly by one tick's share: 2 units a second for 0.02 s is 0.04.
    transform().setPosition(transform().position() + velocity * dt);
    // Turning about the world's up keeps the spin level even when the platform itself is tilted.
    if (spin != 0) transform().rotate(vec3::up, spin * dt, Space::World);
}

void putTouchAssets(World& world) {
    AssetStore& assets = world.assets();
    // One value serves both friction members, so a surface cannot differ between them.
    auto material = [&](const char* path, float friction) {
        assets.put<PhysicMaterial>(path,
                                   std::make_shared<PhysicMaterial>(PhysicMaterial{friction, friction, 0}));
    };
    material("materials/water.json", 0.1f);
    material("materials/grass.json", 0.4f);
    material("materials/meadow.json", 0.4f);
    material("materials/stone.json", 0.8f);
    material("materials/plain.json", 0.6f);  // the friction of colliders without a material
    // The tones are identical in pitch and length, so tests tell them apart by name alone.
    for (const char* name : {"grass0", "grass1", "grass2", "stone0", "meadow0", "plain0"})
        assets.put<AudioClip>(std::string("audio/") + name + ".wav", AudioClip::tone(440, 0.1f, 0.5f, name));
    assets.put<AnimatorController>(
        "anim/player.json", AnimatorController::parse(kAnimatorController, "anim/player.json", assets));
}

std::string defaultSurfaces() {
    // Meadow has no entry here although its clip exists; its friction equals that of grass, 0.4.
    return R"([{"Material": "materials/grass.json",
                "Sounds": ["audio/grass0.wav", "audio/grass1.wav", "audio/grass2.wav"]},
               {"Material": "materials/stone.json", "Sounds": ["audio/stone0.wav"]},
               {"Material": "materials/plain.json", "Sounds": ["audio/plain0.wav"]}])";
}

TouchPlayerScene::TouchPlayerScene(const TouchPlayerOptions& options) {
    // Must come before the load at the end, because the player's fields name these assets by path.
    putTouchAssets(w.world());
    // Installed before the load so that sounds made during start-up are kept too. It captures
    // this, so the scene object must not be copied or moved. Events without an "event" key fall
    // back to an empty string and are ignored.
    w->setTraceSink([this](const Json& e) {
        if (e.value("event", "") == "sound")
            sounds.push_back({e["clip"].get<std::string>(), e["frame"].get<long>(), e["time"].get<double>()});
    });

    std::vector<std::string> objects = options.grounds;
    // Without grounds of its own a test would have the player fall, so a grass floor is put in.
    if (objects.empty()) objects.push_back(ground(0, R"("material": "materials/grass.json")"));
    // cameraPivot, player and animator all name the player itself, so no separate camera or model
    // object is needed. controllerFields goes last and brings no leading comma.
    objects.push_back(R"({"name": "Player", "tag": "Player", "position": )" + vec(options.start) + R"(,
        "components": [
            {"type": "CharacterController"},
            {"type": "CharacterMotor"},
            {"type": "FPSInputController"},
            {"type": "Animator", "fields": {"controller": "anim/player.json"}},
            {"type": "AudioSource", "fields": {"playOnAwake": false}},
            {"type": "CameraRelativeControlMy", "fields": {
                "Joystick": "Stick", "cameraPivot": "Player", "player": "Player", "animator": "Player",
                "distToGround": )" +
                      std::to_string(kDistToGround) + R"(,
                "waterMaterial": "materials/water.json", "button1": "JumpButton", "button2": "AttackButton",
                "Surfaces": )" +
                      defaultSurfaces() +
                      (options.controllerFields.empty() ? "" : ", " + options.controllerFields) + R"(}}]})");
    objects.push_back(R"({"name": "JumpButton", "components": [{"type": "Image"}, {"type": "Button"}]})");
    objects.push_back(R"({"name": "AttackButton", "components": [{"type": "Image"}, {"type": "Button"}]})");
    objects.push_back(R"({"name": "Stick", "components": [{"type": "GUITexture"}, {"type": "Joystick"}]})");
    for (const std::string& o : options.more) objects.push_back(o);
    w.load(scene(objects));
}

void TouchPlayerScene::drag(float x, float y) {
    // The drag joystick's order: Y, then X.
    w.object("Player").sendMessage(DragJoystick::kSetYJoystickVale, Value(y));
    w.object("Player").sendMessage(DragJoystick::kSetXJoystickVale, Value(x));
}

std::vector<std::string> TouchPlayerScene::clips() const {
    std::vector<std::string> out;
    // Copies the names in the order recorded, repeats included.
    for (const SoundEvent& s : sounds) out.push_back(s.clip);
    return out;
}

}  // namespace wf::test
