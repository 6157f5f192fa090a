#include "npc/NpcGreeting.h"

namespace wf::npc {

void turnToward(Transform& npc, const Vec3& target, float fraction) {
    const Vec3 from = npc.position();
    const Vec3 flat{target.x - from.x, 0, target.z - from.z};
    // Straight above or below there is no direction to turn to.
    if (glm::dot(flat, flat) < 1e-12f) return;
    npc.setRotation(slerp(npc.rotation(), lookRotation(flat), fraction));
}

void sayOneOf(World& world, AudioSource& voice, const std::vector<Asset<AudioClip>>& lines, bool& startAU) {
    // Without lines there is nothing to pick from; the greeting goes on silently.
    if (lines.empty()) return;
    const int index = world.random().range(0, static_cast<int>(lines.size()));
    if (startAU) return;
    startAU = true;
    voice.setClip(lines[static_cast<size_t>(index)]);
    voice.play();
}

}  // namespace wf::npc
