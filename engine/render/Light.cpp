/*
 * Lists each enabled light with the world's render module and picks the one that lights the scene
 * from that list.
 */
#include "engine/render/Light.h"

#include "engine/core/Registry.h"
#include "engine/core/World.h"
#include "engine/render/RenderModule.h"

namespace wf {

Light* Light::main(World& world) {
    RenderModule* render = world.findModule<RenderModule>();
    if (!render) return nullptr;
    // The list's order decides between several directional lights: the first one wins and the
    // others are ignored.
    for (Light* l : render->lights())
        if (l->type == LightType::Directional) return l;
    return nullptr;
}

void Light::onEnable() {
    if (RenderModule* render = world().findModule<RenderModule>()) render->add(*this);
}

void Light::onDisable() {
    // A world without a render module is fine: the light then has no list to leave.
    if (RenderModule* render = world().findModule<RenderModule>()) render->remove(*this);
}

namespace {
const EnumRegistration<LightType> kLightType("LightType", {{"Spot", 0}, {"Directional", 1}, {"Point", 2}});
const Registration<Light> kLight("Light", [](auto& t) {
    WF_FIELDS(t, type, color, intensity, ambient, shadowStrength, shadowDistance);
});
}  // namespace

}  // namespace wf
