/*
 * Simulates and draws a one-shot burst of sparks with a flash. Play fixes the origin and gives
 * each spark a random velocity; after that only age changes, advanced by update. appendDrawItems
 * works out every position and size from age alone, so it can run any number of times per frame
 * without changing the burst. A negative age means that no burst has begun, and an age past the
 * lifetime means that it is over.
 */
#include "engine/render/ParticleBurst.h"

#include "engine/core/Registry.h"
#include "engine/core/World.h"
#include "engine/render/RenderAssets.h"
#include "engine/render/RenderModule.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>

namespace wf {

namespace {

// The flash is over this soon, so it marks the moment of the hit and not the whole burst.
constexpr float kFlashTime = 0.12f;

}  // namespace

// Falls back to 0.45 seconds for a zero, negative or non-finite lifetime, so the division by it in
// appendDrawItems stays valid.
float ParticleBurst::drawnLifetime() const {
    return lifetime > 0 && std::isfinite(lifetime) ? lifetime : 0.45f;
}

void ParticleBurst::Play() {
    origin_ = transform().position();
    age = 0;
    sparks_.clear();
    // Out-of-range fields are tamed here as well as reported by the check below: a count of 300
    // gives 256 sparks, and a negative speed gives 0.
    const int n = std::clamp(count, 0, kMaxCount);
    const float s = std::isfinite(speed) ? std::max(speed, 0.0f) : 0.0f;
    for (int i = 0; i < n; ++i) {
        // Uniform over the sphere, lifted a little so that a burst on the ground still shows.
        const float z = random_.range(-0.6f, 1.0f);
        const float a = random_.range(0.0f, 6.2831853f);
        // Makes dir a unit vector: at a height of 0.6 the horizontal radius is 0.8. Note that z
        // goes into the vertical y component.
        const float r = std::sqrt(std::max(0.0f, 1 - z * z));
        const Vec3 dir{r * std::cos(a), z, r * std::sin(a)};
        sparks_.push_back({origin_, dir * (s * random_.range(0.5f, 1.0f))});
    }
}

bool ParticleBurst::playing() const {
    return age >= 0 && age < drawnLifetime();
}

void ParticleBurst::appendDrawItems(std::vector<DrawItem>& items) const {
    if (!playing()) return;
    const float life = drawnLifetime();
    Material material;
    material.color = color;
    material.unlit = true;
    if (flashSize > 0 && age < kFlashTime) {
        // Swells to full size at a third of its time, then shrinks away.
        const float t = age / kFlashTime;
        // At age 0.06, t is 0.5 and grow is 1 - 0.17 / 0.67, about 0.75, so a flashSize of 0.5
        // draws about 0.37 metres across.
        const float grow = t < 0.33f ? t / 0.33f : 1 - (t - 0.33f) / 0.67f;
        DrawItem flash;
        flash.mesh = primitiveMesh("primitive:sphere");
        // The floor of 0.05 keeps the scale above zero on the first frame, when grow is 0.
        flash.world = trs(origin_, kIdentity, Vec3(flashSize * std::max(grow, 0.05f)));
        flash.material = material;
        // Halfway from the burst's colour to white, so a channel of 0.4 becomes 0.7.
        flash.material.color = {std::min(1.0f, color.r * 0.5f + 0.5f), std::min(1.0f, color.g * 0.5f + 0.5f),
                                std::min(1.0f, color.b * 0.5f + 0.5f), 1};
        items.push_back(std::move(flash));
    }
    const float scale = size * (1 - age / life);
    // Written as a negation so that a NaN size is dropped too.
    if (!(scale > 0)) return;
    const Vec3 fall{0, -0.5f * gravity * age * age, 0};
    for (size_t i = 0; i < sparks_.size(); ++i) {
        DrawItem spark;
        spark.mesh = primitiveMesh("primitive:box");
        spark.world = trs(sparks_[i].start + sparks_[i].velocity * age + fall,
                          fromEuler(float(i * 37 % 360), float(i * 71 % 360), 0), Vec3(scale));
        spark.material = material;
        items.push_back(std::move(spark));
    }
}

void ParticleBurst::start() {
    // Its own sequence, so a burst never shifts the world's random numbers that gameplay draws.
    random_.setSeed(world().options().seed * 2654435761u + handle().index);
    Play();
}

void ParticleBurst::update() {
    if (age < 0) return;
    age += world().time().deltaTime;
    // Age keeps counting after the end, so the burst stays over until Play sets it back to 0.
    if (!playing()) sparks_.clear();
}

void ParticleBurst::onEnable() {
    if (RenderModule* render = world().findModule<RenderModule>()) render->add(*this);
}

void ParticleBurst::onDisable() {
    if (RenderModule* render = world().findModule<RenderModule>()) render->remove(*this);
}

namespace {
const Registration<ParticleBurst> kParticleBurst("ParticleBurst", [](auto& t) {
    WF_FIELDS(t, count, color, speed, lifetime, size, gravity, flashSize);
    WF_STATE(t, age);
    WF_OPS(t, Play);
    t.check([](const ParticleBurst& b, std::vector<FieldProblem>& out) {
        if (b.count < 0 || b.count > ParticleBurst::kMaxCount)
            out.push_back({"count", "count " + std::to_string(b.count) + " is not between 0 and " +
                                        std::to_string(ParticleBurst::kMaxCount)});
        // The negated comparisons here and below also catch NaN, which fails every comparison.
        if (!(b.lifetime > 0) || !std::isfinite(b.lifetime))
            out.push_back({"lifetime", "lifetime must be above 0 seconds"});
        if (!(b.speed >= 0) || !std::isfinite(b.speed))
            out.push_back({"speed", "speed must be 0 or more metres per second"});
        if (!(b.size >= 0) || !(b.flashSize >= 0))
            out.push_back({b.size >= 0 ? "flashSize" : "size", "sizes must be 0 or more metres"});
    });
});
}  // namespace

}  // namespace wf
