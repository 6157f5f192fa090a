#include "engine/ui/UiModule.h"

#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/input/InputModule.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/GUITexture.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Selectable.h"

#include <algorithm>
#include <map>

namespace wf {

namespace {
const ModuleRegistration<UiModule> kUiModule(50);  // after input, which it reads
}

UiModule::UiModule(World& world) : world_(world), gui_(world), events_(world, *this) {}

Vec2 UiModule::screenSize() const {
    if (const InputModule* in = world_.findModule<InputModule>())
        return {static_cast<float>(in->input().screenWidth()),
                static_cast<float>(in->input().screenHeight())};
    return {static_cast<float>(world_.options().screenWidth),
            static_cast<float>(world_.options().screenHeight)};
}

UiFrame UiModule::layout() const {
    return UiLayout::collect(canvases_, screenSize());
}

long UiModule::addCanvas(Canvas& canvas) {
    if (std::find(canvases_.begin(), canvases_.end(), &canvas) == canvases_.end())
        canvases_.push_back(&canvas);
    return ++sequence_;
}

void UiModule::removeCanvas(Canvas& canvas) {
    std::erase(canvases_, &canvas);
}

long UiModule::addGuiTexture(GUITexture& texture) {
    if (std::find(guiTextures_.begin(), guiTextures_.end(), &texture) == guiTextures_.end())
        guiTextures_.push_back(&texture);
    return ++sequence_;
}

void UiModule::removeGuiTexture(GUITexture& texture) {
    std::erase(guiTextures_, &texture);
}

void UiModule::beginFrame(World& world) {
    events_.process(inputOf(world));
}

void UiModule::sceneLoaded(World& world) {
    // Controls on objects that start switched off wake later, but game code may reach them before.
    for (GameObject* o : world.objects())
        for (Selectable* s : o->getComponents<Selectable>())
            if (!s->targetGraphic) s->targetGraphic = o->getComponent<Graphic>();
}

void UiModule::drawRetained(DrawList& out) const {
    std::vector<GUITexture*> textures = guiTextures_;
    std::stable_sort(textures.begin(), textures.end(), [](const GUITexture* a, const GUITexture* b) {
        const float za = a->transform().position().z, zb = b->transform().position().z;
        return za != zb ? za < zb : a->sequence() < b->sequence();
    });
    for (const GUITexture* t : textures) t->draw(out);

    const UiFrame frame = layout();
    std::map<const Graphic*, Color> tints;
    for (const Selectable* s : frame.selectables)
        if (const Graphic* g = s->targetGraphic.get()) tints[g] = s->tint();
    for (const UiElement& e : frame.elements) {
        auto it = tints.find(e.graphic);
        e.graphic->draw(out, e.rect, it == tints.end() ? Color{1, 1, 1, 1} : it->second, e.alpha, e.scale);
    }
}

namespace {

// Engine notices (a saving problem, say) sit above everything, low on the screen where the
// touch controls leave room.
void drawNotice(DrawList& list, const std::string& text, Vec2 screen) {
    const float width = std::min(screen.x - 20.0f, 560.0f), height = 44.0f;
    const Rect area{(screen.x - width) / 2, screen.y - height - 24.0f, width, height};
    list.commands.push_back({.kind = DrawCommand::Kind::Rect,
                             .rect = area,
                             .color = {0.05f, 0.06f, 0.09f, 0.85f},
                             .source = "notice"});
    list.commands.push_back({.kind = DrawCommand::Kind::Text,
                             .rect = area,
                             .color = {1.0f, 0.86f, 0.55f, 1.0f},
                             .text = text,
                             .fontSize = 20,
                             .alignment = TextAnchor::MiddleCenter,
                             .source = "notice"});
}

}  // namespace

void UiModule::gui(World& world) {
    DrawList next;
    drawRetained(next);
    gui_.runPasses(inputOf(world), next);
    for (const auto& overlay : overlays_) overlay(next);
    if (const std::string* notice = world.notice()) drawNotice(next, *notice, screenSize());
    drawList_ = std::move(next);
}

UiModule& uiOf(World& world) {
    return world.module<UiModule>();
}

Gui& guiOf(World& world) {
    return uiOf(world).imgui();
}

}  // namespace wf
