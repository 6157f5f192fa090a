#include "engine/ui/UiModule.h"

#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/input/InputModule.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/GUITexture.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Selectable.h"

#include <algorithm>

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

const UiFrame& UiModule::layoutNow() {
    UiLayout::collect(canvases_, screenSize(), frame_);
    return frame_;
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

void UiModule::drawRetained(DrawList& out, const UiFrame& frame) {
    // Sequences are unique, so the order is total and needs no stable sort (nor its buffer).
    std::vector<const GUITexture*>& textures = textureOrder_;
    textures.assign(guiTextures_.begin(), guiTextures_.end());
    std::sort(textures.begin(), textures.end(), [](const GUITexture* a, const GUITexture* b) {
        const float za = a->transform().position().z, zb = b->transform().position().z;
        return za != zb ? za < zb : a->sequence() < b->sequence();
    });
    for (const GUITexture* t : textures) t->draw(out);

    for (const UiElement& e : frame.elements) {
        // A graphic two controls target takes the tint of the later one.
        Color tint{1, 1, 1, 1};
        for (auto s = frame.selectables.rbegin(); s != frame.selectables.rend(); ++s)
            if ((*s)->targetGraphic.get() == e.graphic) {
                tint = (*s)->tint();
                break;
            }
        e.graphic->draw(out, e.rect, tint, e.alpha, e.scale);
    }
}

namespace {

// Engine notices (a saving problem, say) sit above everything, low on the screen where the
// touch controls leave room.
void drawNotice(DrawList& list, const std::string& text, Vec2 screen) {
    const float width = std::min(screen.x - 20.0f, 560.0f), height = 44.0f;
    const Rect area{(screen.x - width) / 2, screen.y - height - 24.0f, width, height};
    DrawCommand& back = list.add();
    back.kind = DrawCommand::Kind::Rect;
    back.rect = area;
    back.color = {0.05f, 0.06f, 0.09f, 0.85f};
    back.source = "notice";
    DrawCommand& line = list.add();
    line.kind = DrawCommand::Kind::Text;
    line.rect = area;
    line.color = {1.0f, 0.86f, 0.55f, 1.0f};
    line.text = text;
    line.fontSize = 20;
    line.alignment = TextAnchor::MiddleCenter;
    line.source = "notice";
}

}  // namespace

void UiModule::gui(World& world) {
    const Input& input = inputOf(world);
    const bool drawn = !drawsThisFrame_ || drawsThisFrame_();
    // One layout for what the pointers are over and for drawing; none when neither needs it.
    const UiFrame* frame = drawn || events_.tracksPointers(input) ? &layoutNow() : nullptr;
    events_.updateOver(frame, input);
    drawList_.clear();
    if (!drawn) {
        gui_.runPasses(input, nullptr);
        return;
    }
    drawRetained(drawList_, *frame);
    gui_.runPasses(input, &drawList_);
    for (const auto& overlay : overlays_) overlay(drawList_);
    if (const std::string* notice = world.notice()) drawNotice(drawList_, *notice, screenSize());
}

UiModule& uiOf(World& world) {
    return world.module<UiModule>();
}

Gui& guiOf(World& world) {
    return uiOf(world).imgui();
}

}  // namespace wf
