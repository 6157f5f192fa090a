/*
 * Builds the content folder and the level JSON that siege tests run on. The constructor generates
 * the sounds, templates and animation clips as files, then creates the world over that folder.
 * Tests put a level together as text with weapon() and triggerBox() and pass it to load(), which
 * wraps the pieces in one object list. Once loaded, shoot() adds projectiles, and all() finds by
 * name what the level or its components spawned.
 */
#include "tests/siege/SiegeWorld.h"

#include "engine/core/Core.h"
#include "engine/input/InputModule.h"
#include "siege/SiegeTarget.h"

#include <cstdint>

namespace wf::siege_test {

namespace {

// A mono 16-bit WAV of `seconds` of a quiet tone.
std::string wav(float seconds) {
    // At 8000 frames a second, 0.1 s gives 800 frames, or 1600 bytes of samples.
    const int rate = 8000;
    const auto frames = static_cast<std::uint32_t>(seconds * rate);
    std::string out;
    // Shifting the bytes out lowest first gives the little-endian order WAV requires, whatever the
    // host's own order.
    auto u32 = [&](std::uint32_t v) {
        for (int i = 0; i < 4; ++i) out += char((v >> (8 * i)) & 0xff);
    };
    auto u16 = [&](std::uint16_t v) {
        out += char(v & 0xff);
        out += char(v >> 8);
    };
    out += "RIFF";
    // The RIFF size leaves out its own eight-byte chunk header: 36 bytes of headers plus two per
    // frame, so 1636 for 800 frames.
    u32(36 + frames * 2);
    out += "WAVEfmt ";
    u32(16);
    u16(1);
    u16(1);
    u32(rate);
    u32(rate * 2);
    u16(2);
    u16(16);
    out += "data";
    u32(frames * 2);
    // A sawtooth from 0 to 960 that repeats every 16 frames, which is 500 Hz at this rate.
    for (std::uint32_t i = 0; i < frames; ++i) u16(static_cast<std::uint16_t>((i % 16) * 64));
    return out;
}

std::string plain(const std::string& name) {
    return R"({"name": ")" + name + R"("})";
}

}  // namespace

SiegeWorld::SiegeWorld() {
    write("audio/turn.wav", wav(kTurnClipLength));
    write("audio/shot.wav", wav(0.25f));
    for (const char* n : {"HumanHit1", "HumanHit2", "StoneHit1", "StoneHit2", "Effect", "Click", "Spawned",
                          "Attack", "Death"})
        write(std::string("templates/") + n + ".json", plain(n));
    // With gravity off, a shot does not fall by itself between steps. The four hit templates have
    // different names, so a test can tell which one was spawned.
    write("templates/shot.json", R"({"name": "Shot", "tag": "cub", "components": [
        {"type": "SphereCollider", "fields": {"radius": 0.2}},
        {"type": "Rigidbody", "fields": {"useGravity": false}},
        {"type": "Bullet", "fields": {
          "humanAudioHit1": "templates/HumanHit1.json", "humanAudioHit2": "templates/HumanHit2.json",
          "stoneAudioHit1": "templates/StoneHit1.json", "stoneAudioHit2": "templates/StoneHit2.json"}}]})");
    // Shares the "cub" tag but has no collider, body or Bullet.
    write("templates/plain-shot.json", R"({"name": "PlainShot", "tag": "cub"})");
    write("anim/arm.json", R"({"name": "Throw", "length": 0.5,
        "tracks": [{"path": "", "rotation": [[0, [0, 0, 0]], [0.5, [-60, 0, 0]]]}]})");
    write("anim/gate.json", R"({"name": "Open", "length": 1,
        "tracks": [{"path": "", "position": [[0, [0, 0, 0]], [1, [0, 3, 0]]]}]})");
    write("anim/life.json", R"({"name": "Life", "length": 0.5, "wrapMode": "Loop",
        "tracks": [{"path": "", "rotation": [[0, [0, 0, 0]], [0.25, [0, 20, 0]], [0.5, [0, 0, 0]]]}]})");
    write("anim/dead.json", R"({"name": "Dead", "length": 1,
        "tracks": [{"path": "", "rotation": [[0, [0, 0, 0]], [1, [-90, 0, 0]]]}]})");
    // Taking the names from the target table gives a newly added member its clip without a change
    // here.
    for (const SiegeTarget::Member& m : SiegeTarget::members())
        write(
            std::string("anim/") + m.deathClip + ".json",
            std::string(R"({"name": ")") + m.deathClip +
                R"(", "length": 1, "tracks": [{"path": "", "rotation": [[0, [0, 0, 0]], [1, [-90, 0, 0]]]}]})");
    // Comes last so the files exist before the world opens the folder. The folder member is
    // declared before the world and so outlives it.
    w_ = std::make_unique<TestWorld>(content_.options());
}

void SiegeWorld::load(const std::vector<std::string>& objects) {
    std::string json = R"({"objects": [)";
    // An entry may itself hold several comma-separated objects, as the text from weapon() does. An
    // empty list still gives valid JSON, but an empty entry would leave a stray comma.
    for (size_t i = 0; i < objects.size(); ++i) json += (i ? ",\n" : "") + objects[i];
    w_->load(json + "]}");
}

Input& SiegeWorld::input() {
    return inputOf(world());
}

std::vector<GameObject*> SiegeWorld::all(const std::string& name) {
    std::vector<GameObject*> out;
    // Objects already marked for removal can still be in the world's list, so they are skipped to
    // keep counts to live ones.
    for (GameObject* o : world().objects())
        if (o->name() == name && !world().removalPending(*o)) out.push_back(o);
    return out;
}

// `pose` is pasted straight after the name, so like `fields` it must start with a comma, for
// example `, "position": [0, 0, 5]`.
std::string weapon(const std::string& type, const std::string& fields, const std::string& pose) {
    return R"({"name": "Weapon")" + pose + R"(, "components": [
        {"type": "AudioSource", "fields": {"playOnAwake": false}},
        {"type": ")" +
           type +
           R"(", "fields": {"bullet": "templates/shot.json", "AttackPoint": "Weapon/Muzzle",
          "RotateAudio": "audio/turn.wav", "CatapultShoot": "audio/shot.wav",
          "ForShootSound": "ShotSound", "Balista": "Arm")" +
           fields + R"(}}],
      "children": [{"name": "Muzzle", "position": [0, 1, 2]}]},
    {"name": "ShotSound", "components": [{"type": "AudioSource", "fields": {"playOnAwake": false}}]},
    {"name": "Arm", "components": [{"type": "Animation", "fields": {"clip": "anim/arm.json", "playAutomatically": false}}]})";
}

// Unlike in weapon(), `components` must not start with a comma: one is added here when the text is
// not empty.
std::string triggerBox(const std::string& name, const std::string& tag, Vec3 position,
                       const std::string& components) {
    auto num = [](float v) { return std::to_string(v); };
    return R"({"name": ")" + name + R"(", "tag": ")" + tag + R"(", "position": [)" + num(position.x) + ", " +
           num(position.y) + ", " + num(position.z) + R"(], "components": [
        {"type": "BoxCollider", "fields": {"isTrigger": true, "size": [2, 2, 2]}})" +
           (components.empty() ? "" : ", " + components) + "]}";
}

GameObject& shoot(SiegeWorld& s, Vec3 position) {
    auto shot = s.world().assets().load<Template>("templates/shot.json");
    return s.world().instantiate(*shot, position, kIdentity);
}

}  // namespace wf::siege_test
