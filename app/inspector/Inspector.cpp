/*
 * Shows a running world in ImGui windows and writes edits straight back into it. Window events
 * pass through handleEvent, which acts on F1 and F5 itself and feeds ImGui only while the overlay
 * is shown; draw then opens an ImGui frame, has the panel build its windows and renders them with
 * OpenGL. The tree and the object window share one selection, kept as a handle and looked up again
 * each frame. Simple field types are edited in place, the others as JSON text through setField.
 */
#include "app/inspector/Inspector.h"

#include "app/FieldEdit.h"
#include "app/inspector/SceneReload.h"
#include "engine/core/Registry.h"
#include "engine/core/World.h"

#include <SDL.h>
#include <backends/imgui_impl_opengl3.h>
#include <backends/imgui_impl_sdl.h>
#include <imgui.h>
#include <imgui_stdlib.h>

#include <stdexcept>

namespace wf {

namespace {

constexpr std::size_t kLogLinesShown = 300;

ImVec4 levelColour(LogLevel level) {
    switch (level) {
        case LogLevel::Error:
            return {1.0f, 0.45f, 0.4f, 1};
        case LogLevel::Warning:
            return {1.0f, 0.85f, 0.3f, 1};
        default:
            return {0.85f, 0.85f, 0.85f, 1};
    }
}

}  // namespace

// ---- the panel ----

InspectorPanel::InspectorPanel(World& world, std::string gameFile)
    : world_(world), gameFile_(std::move(gameFile)) {}

void InspectorPanel::select(const GameObject* object) {
    // Null stores a default Handle, which clears the choice. No pointer is kept, so selected()
    // asks the world on each call and build() copes with a null answer.
    selected_ = object ? object->handle() : Handle{};
}

GameObject* InspectorPanel::selected() const {
    return world_.objectAt(selected_);
}

void InspectorPanel::reload() {
    // Success only queues the load for the end of the frame, so the old objects are still there on
    // return. The assignment also drops the errors of the previous reload.
    reloadErrors_ = reloadRunningScene(world_, gameFile_);
    if (reloadErrors_.empty()) {
        status_ = "reloaded scene " + std::to_string(world_.sceneIndex()) + " from its files";
        world_.log().info("inspector: " + status_);
    } else {
        status_ = "not reloaded: the running scene stays";
        for (const std::string& e : reloadErrors_) world_.log().error(e);
    }
}

bool InspectorPanel::setField(Component& component, const std::string& field, const std::string& json,
                              std::string& error) {
    const FieldInfo* f = component.typeInfo() ? component.typeInfo()->field(field) : nullptr;
    if (!f) {
        error = component.typeName() + " has no field '" + field + "'";
        return false;
    }
    // With exceptions off, bad text gives a discarded value instead of throwing. A string needs
    // its quotes: abc is refused, "abc" is read.
    Json value = Json::parse(json, nullptr, false);
    if (value.is_discarded()) {
        error = field + ": not JSON: " + json;
        return false;
    }
    const std::vector<std::string> errors =
        setFieldFromJson(world_, component, *f, value, component.typeName() + "." + field);
    error = errors.empty() ? "" : errors.front();
    return errors.empty();
}

void InspectorPanel::build() {
    // FirstUseEver applies only while ImGui has no stored placement. The constructor turns the ini
    // file off, so each run starts from these positions.
    ImGui::SetNextWindowPos({10, 10}, ImGuiCond_FirstUseEver);
    ImGui::SetNextWindowSize({360, 520}, ImGuiCond_FirstUseEver);
    if (ImGui::Begin("Scene (F1 hides, F5 reloads)")) buildTree();
    // End is owed even when Begin returned false for a collapsed window.
    ImGui::End();

    ImGui::SetNextWindowPos({380, 10}, ImGuiCond_FirstUseEver);
    ImGui::SetNextWindowSize({420, 520}, ImGuiCond_FirstUseEver);
    if (ImGui::Begin("Object")) {
        if (GameObject* o = selected())
            buildObject(*o);
        else
            ImGui::TextDisabled("choose an object in the scene tree");
    }
    ImGui::End();

    ImGui::SetNextWindowPos({10, 540}, ImGuiCond_FirstUseEver);
    ImGui::SetNextWindowSize({790, 170}, ImGuiCond_FirstUseEver);
    if (ImGui::Begin("Log")) buildLog();
    ImGui::End();
}

void InspectorPanel::buildTree() {
    ImGui::Text("scene %d, frame %ld, time %.2f s, time scale %.2f", world_.sceneIndex(),
                world_.time().frameCount, world_.time().time, static_cast<double>(world_.time().timeScale));
    if (!status_.empty()) ImGui::TextWrapped("%s", status_.c_str());
    for (const std::string& e : reloadErrors_)
        ImGui::TextColored(levelColour(LogLevel::Error), "%s", e.c_str());
    ImGui::Separator();
    // Depth first; an index loop because an edit below may add objects.
    struct Walk {
        InspectorPanel& self;
        void node(GameObject& o) {
            const auto& kids = o.transform().children();
            ImGuiTreeNodeFlags flags = ImGuiTreeNodeFlags_OpenOnArrow | ImGuiTreeNodeFlags_SpanAvailWidth;
            // ImGui treats a leaf as open, so it also runs on to TreePop below.
            if (kids.empty()) flags |= ImGuiTreeNodeFlags_Leaf;
            if (o.handle() == self.selected_) flags |= ImGuiTreeNodeFlags_Selected;
            if (!o.activeInHierarchy()) ImGui::PushStyleColor(ImGuiCol_Text, ImVec4{0.55f, 0.55f, 0.55f, 1});
            // The id is the handle's index, not the name, so namesakes open separately and a
            // rename does not fold the node.
            const bool open =
                ImGui::TreeNodeEx(reinterpret_cast<void*>(static_cast<std::uintptr_t>(o.handle().index)),
                                  flags, "%s", o.name().c_str());
            // Popped before the children are drawn, so a grey parent does not colour them; each
            // node makes its own test.
            if (!o.activeInHierarchy()) ImGui::PopStyleColor();
            // This asks about the last item drawn, so it must come before the children add theirs.
            if (ImGui::IsItemClicked()) self.select(&o);
            if (!open) return;
            for (std::size_t i = 0; i < kids.size(); ++i) node(kids[i]->gameObject());
            ImGui::TreePop();
        }
    };
    Walk walk{*this};
    for (GameObject* root : world_.rootObjects()) walk.node(*root);
}

void InspectorPanel::buildObject(GameObject& o) {
    std::string name = o.name();
    // The box edits a copy, and setName runs only on Enter; leaving the box without it changes
    // nothing.
    if (ImGui::InputText("name", &name, ImGuiInputTextFlags_EnterReturnsTrue)) o.setName(name);
    bool active = o.activeSelf();
    if (ImGui::Checkbox("active", &active)) o.setActive(active);
    ImGui::SameLine();
    ImGui::Text("tag %s, layer %d", o.tag().c_str(), o.layer());

    Transform& t = o.transform();
    if (ImGui::CollapsingHeader("Transform", ImGuiTreeNodeFlags_DefaultOpen)) {
        Vec3 p = t.localPosition(), e = t.localEulerAngles(), s = t.localScale();
        if (ImGui::DragFloat3("position", &p.x, 0.05f)) t.setLocalPosition(p);
        if (ImGui::DragFloat3("rotation", &e.x, 0.5f)) t.setLocalRotation(fromEuler(e.x, e.y, e.z));
        if (ImGui::DragFloat3("scale", &s.x, 0.01f)) t.setLocalScale(s);
    }
    // Counts only the components drawn: if the first entry is skipped, the next two get 0 and 1.
    // It becomes the ImGui id that keeps two components of one type apart.
    int index = 0;
    for (std::size_t i = 0; i < o.components().size(); ++i) {
        Component& c = *o.components()[i];
        if (!c.typeInfo() || !world_.componentAt(c.handle())) continue;  // the Transform, or removed
        buildComponent(c, index++);
    }
    if (!editError_.empty()) ImGui::TextColored(levelColour(LogLevel::Error), "%s", editError_.c_str());
}

void InspectorPanel::buildComponent(Component& c, int index) {
    ImGui::PushID(index);
    const bool open = ImGui::CollapsingHeader(
        c.typeName().c_str(), ImGuiTreeNodeFlags_DefaultOpen | ImGuiTreeNodeFlags_AllowItemOverlap);
    // The checkbox lies on the header, 70 pixels in from the right edge; without AllowItemOverlap
    // the header would take its clicks.
    ImGui::SameLine(ImGui::GetWindowContentRegionMax().x - 70);
    bool enabled = c.enabled();
    if (ImGui::Checkbox("on", &enabled)) c.setEnabled(enabled);
    if (open) {
        for (const FieldInfo* f : c.typeInfo()->fields()) {
            ImGui::PushID(f->name.c_str());
            // This is the field's address inside the live component, and the type name alone picks
            // the cast, so a new branch must match the real C++ type. The simple widgets write
            // through it at once, without setField; the vector and colour ones need their members
            // to be adjacent floats.
            void* p = f->access(&c);
            const std::string type = f->type().name();
            const char* label = f->name.c_str();
            if (!f->designer) ImGui::PushStyleColor(ImGuiCol_Text, ImVec4{0.7f, 0.8f, 1.0f, 1});
            if (type == "bool") {
                ImGui::Checkbox(label, static_cast<bool*>(p));
            } else if (type == "int") {
                ImGui::DragInt(label, static_cast<int*>(p));
            } else if (type == "float") {
                ImGui::DragFloat(label, static_cast<float*>(p), 0.01f);
            } else if (type == "string") {
                ImGui::InputText(label, static_cast<std::string*>(p));
            } else if (type == "Vec2") {
                ImGui::DragFloat2(label, &static_cast<Vec2*>(p)->x, 0.01f);
            } else if (type == "Vec3") {
                ImGui::DragFloat3(label, &static_cast<Vec3*>(p)->x, 0.01f);
            } else if (type == "Vec4") {
                ImGui::DragFloat4(label, &static_cast<Vec4*>(p)->x, 0.01f);
            } else if (type == "Color") {
                ImGui::ColorEdit4(label, &static_cast<Color*>(p)->r);
            } else if (type == "rotation") {
                // The angles are derived anew each frame and written back only on a drag, so
                // merely showing a rotation never rounds it.
                Quat& q = *static_cast<Quat*>(p);
                Vec3 e = toEuler(q);
                if (ImGui::DragFloat3(label, &e.x, 0.5f)) q = fromEuler(e.x, e.y, e.z);
            } else {
                // Everything else (records, lists, references, assets, curves) as its level-data text.
                std::string text = f->type().write(p).dump();
                // Applied on Enter only, since half-typed text such as [1, 2 would not parse. The
                // text is rebuilt from the field each frame, so after a refusal the box shows what
                // the field holds.
                if (ImGui::InputText(label, &text, ImGuiInputTextFlags_EnterReturnsTrue)) {
                    std::string error;
                    editError_ = setField(c, f->name, text, error) ? "" : error;
                }
                if (ImGui::IsItemHovered())
                    ImGui::SetTooltip("%s: edit as in a scene file, Enter applies", type.c_str());
            }
            if (!f->designer) ImGui::PopStyleColor();
            ImGui::PopID();
        }
    }
    ImGui::PopID();
}

void InspectorPanel::buildLog() {
    const std::vector<LogLine>& lines = world_.log().lines();
    // 1000 lines start at 700 and 200 lines at 0; without the test the unsigned subtraction would
    // wrap.
    const std::size_t from = lines.size() > kLogLinesShown ? lines.size() - kLogLinesShown : 0;
    for (std::size_t i = from; i < lines.size(); ++i)
        ImGui::TextColored(levelColour(lines[i].level), "%s", lines[i].text.c_str());
    if (ImGui::GetScrollY() >= ImGui::GetScrollMaxY()) ImGui::SetScrollHereY(1.0f);  // follow the newest
}

// ---- in the window ----

Inspector::Inspector(World& world, SDL_Window* window, std::string gameFile)
    : panel_(world, std::move(gameFile)), window_(window) {
    IMGUI_CHECKVERSION();
    ImGui::CreateContext();
    ImGui::GetIO().IniFilename = nullptr;  // no imgui.ini beside the game
    ImGui::StyleColorsDark();
    // The window's GL context must be current here. If this throws, the destructor never runs, so
    // the ImGui context is destroyed by hand.
    if (!ImGui_ImplSDL2_InitForOpenGL(window_, SDL_GL_GetCurrentContext()) ||
        !ImGui_ImplOpenGL3_Init("#version 330 core")) {
        ImGui::DestroyContext();
        throw std::runtime_error("the inspector cannot start its ImGui backends");
    }
}

Inspector::~Inspector() {
    // The backends keep their data in the ImGui context, so they go first. Deleting the GL objects
    // needs the window's context, so the window must outlive the inspector.
    ImGui_ImplOpenGL3_Shutdown();
    ImGui_ImplSDL2_Shutdown();
    ImGui::DestroyContext();
}

bool Inspector::handleEvent(const SDL_Event& e) {
    // Key repeats are left out, or holding F1 would flicker the overlay and holding F5 would
    // reload again and again.
    if (e.type == SDL_KEYDOWN && e.key.repeat == 0) {
        if (e.key.keysym.sym == SDLK_F1) {
            shown_ = !shown_;
            return true;
        }
        if (e.key.keysym.sym == SDLK_F5) {
            panel_.reload();
            shown_ = shown_ || !panel_.reloadErrors().empty();  // a refused reload shows why
            return true;
        }
    }
    // The game never saw these keys go down, so it is not shown the release either.
    if (e.type == SDL_KEYUP && (e.key.keysym.sym == SDLK_F1 || e.key.keysym.sym == SDLK_F5)) return true;
    if (!shown_) return false;
    ImGui_ImplSDL2_ProcessEvent(&e);
    // ImGui works these flags out in NewFrame, so they reflect the last frame drawn. ImGui has the
    // event either way; the flags only decide whether the game gets it too.
    const ImGuiIO& io = ImGui::GetIO();
    switch (e.type) {
        case SDL_MOUSEMOTION:
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP:
        case SDL_MOUSEWHEEL:
            return io.WantCaptureMouse;
        case SDL_KEYDOWN:
        case SDL_KEYUP:
        case SDL_TEXTINPUT:
            return io.WantCaptureKeyboard;
        default:
            return false;
    }
}

void Inspector::draw() {
    if (!shown_) return;
    // The backends go first because ImGui::NewFrame reads the display size, time and input they
    // set. Edits reach the world during build().
    ImGui_ImplOpenGL3_NewFrame();
    ImGui_ImplSDL2_NewFrame();
    ImGui::NewFrame();
    panel_.build();
    ImGui::Render();
    ImGui_ImplOpenGL3_RenderDrawData(ImGui::GetDrawData());
}

}  // namespace wf
