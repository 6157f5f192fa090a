#pragma once
// The live inspector of a windowed run, drawn with Dear ImGui over the game:
// F1 shows or hides it (the scene's objects as a tree, the chosen object's
// components with their fields, editable while the game runs, and the log);
// F5 reloads the running scene from its files, refusing bad data with the
// messages of `--check` and keeping the scene that runs. Headless runs have none.

#include "engine/core/Ref.h"

#include <memory>
#include <string>
#include <vector>

union SDL_Event;
struct SDL_Window;

namespace wf {

class Component;
class GameObject;
class World;

/// What the inspector shows and edits, without the window: testable with an ImGui context alone.
class InspectorPanel {
public:
    InspectorPanel(World& world, std::string gameFile);

    /// Builds the inspector's ImGui windows for this frame (between ImGui::NewFrame and Render).
    void build();
    /// F5: reloads the running scene; its errors are shown until the next reload.
    void reload();

    void select(const GameObject* object);
    GameObject* selected() const;
    /// Errors of the last reload (empty: it went through, or none was asked for).
    const std::vector<std::string>& reloadErrors() const { return reloadErrors_; }
    /// Reads `json` into field `field` of `component`; false with the reason in `error`.
    bool setField(Component& component, const std::string& field, const std::string& json,
                  std::string& error);

private:
    void buildTree();
    void buildObject(GameObject& o);
    void buildComponent(Component& c, int index);
    void buildLog();

    World& world_;
    std::string gameFile_;
    Handle selected_;
    std::vector<std::string> reloadErrors_;
    std::string status_;
    std::string editError_;
};

/// The panel in a game window: SDL events in, OpenGL drawing out.
class Inspector {
public:
    /// Sets up ImGui on the window's (current) OpenGL 3.3 context. Throws std::runtime_error when
    /// the ImGui backends cannot start.
    Inspector(World& world, SDL_Window* window, std::string gameFile);
    ~Inspector();
    Inspector(const Inspector&) = delete;
    Inspector& operator=(const Inspector&) = delete;

    /// Offers a window event; true when the inspector used it and the game must not see it
    /// (F1, F5, and clicks and keys meant for the inspector while it is shown).
    bool handleEvent(const SDL_Event& event);
    /// Draws the inspector over the frame, before the window swaps; nothing while it is hidden.
    void draw();
    bool shown() const { return shown_; }

private:
    InspectorPanel panel_;
    SDL_Window* window_;
    bool shown_ = false;
};

}  // namespace wf
