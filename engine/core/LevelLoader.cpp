/*
 * Turns JSON text into game data and trees of dormant objects, gathering the problems it meets so
 * that one LevelDataError can list them together. Scenes and templates share the Stager: it first
 * makes the objects, noting their ids and paths, and then resolves references, which may name an
 * object further down the file. If an error was recorded, what was made is discarded and nothing
 * is returned. The check of a whole game runs the same loading code on each listed scene in a
 * world of its own, and returns the errors instead of throwing them.
 */
#include "engine/core/LevelLoader.h"

#include "engine/core/JsonText.h"
#include "engine/core/Registry.h"
#include "engine/core/SceneWarnings.h"
#include "engine/core/World.h"

#include <cmath>
#include <filesystem>
#include <fstream>
#include <limits>
#include <map>
#include <set>
#include <sstream>

namespace wf {

namespace {

// Fields hold floats: a number a double can hold but a float cannot would load as infinity.
bool numbersFitFloats(const Json& j, const std::string& ptr, ReadContext& ctx) {
    // Integers need no test, as even the largest 64-bit one, about 1.8e19, is within a float's
    // range. 1e39 is finite as a double but above 3.4e38, so it is reported, and so is -1e39.
    if (j.is_number_float()) {
        const double d = j.get<double>();
        if (std::abs(d) > static_cast<double>(std::numeric_limits<float>::max())) {
            ctx.error(ptr, "the number " + j.dump() + " is too large (a field holds at most 3.4e38)");
            return false;
        }
        return true;
    }
    // The recursive call stands before "&& ok" below; the other way round, the first bad number
    // would stop the search and later ones would go unreported.
    bool ok = true;
    if (j.is_array()) {
        for (std::size_t i = 0; i < j.size(); ++i)
            ok = numbersFitFloats(j[i], ptr + "/" + std::to_string(i), ctx) && ok;
    } else if (j.is_object()) {
        for (auto& [k, v] : j.items()) ok = numbersFitFloats(v, ptr + "/" + jsonPointerToken(k), ctx) && ok;
    }
    return ok;
}

}  // namespace

namespace {

// Serves both as the list of accepted keys and as the source of suggestions for a mistyped one, so
// a new key read in object() has to be added here too.
const std::vector<std::string> kObjectKeys = {"name",     "id",       "tag",   "layer",      "active",
                                              "position", "rotation", "scale", "components", "children"};
const std::vector<std::string> kComponentKeys = {"type", "enabled", "fields"};

}  // namespace

/// One read of a scene or template file into dormant objects.
class LevelLoader::Stager {
public:
    // The caller owns `made` and must keep it alive as long as the Stager; through it the caller
    // can still remove the objects when staging breaks off halfway.
    Stager(World& world, const std::string& file, std::vector<GameObject*>& made)
        : world_(world), made_(made) {
        ctx_.file = file;
        ctx_.assets = &world.assets();
    }

    ReadContext& ctx() { return ctx_; }

    GameObject* object(const Json& j, const std::string& ptr, Transform* parent,
                       const std::string& parentPath);

    // Must run after the last object is made, since ids_ and paths_ are complete only then. An id
    // wins over a path: the target "Door" finds the object with that id before a root named Door.
    // A reference that fails is reported and the loop goes on to the next.
    void resolveRefs() {
        for (auto& r : ctx_.refs) {
            GameObject* target = nullptr;
            if (auto it = ids_.find(r.target); it != ids_.end())
                target = it->second;
            else if (auto pit = paths_.find(r.target); pit != paths_.end())
                target = pit->second;
            if (!target) {
                ctx_.error(r.pointer, "no object with id or path '" + r.target + "' in this file");
                continue;
            }
            const Handle h = r.resolve(*target);
            if (!h) {
                // Drops the first four characters and the last one, so a wanted type written as
                // Ref<Body> is shown as Body.
                ctx_.error(r.pointer,
                           "object '" + r.target + "' has no " + r.wanted.substr(4, r.wanted.size() - 5));
                continue;
            }
            r.ref->assignHandle(&world_, h);
        }
    }

private:
    // Returns whether the key is present, not whether its value was good; the reader gets ctx_ and
    // the pointer to report that. Without the key `out` keeps the caller's default.
    template <class T>
    bool readScalar(const Json& j, const char* key, T& out, const std::string& ptr) {
        if (!j.contains(key)) return false;
        fieldType<T>().read(j[key], &out, ctx_, ptr + "/" + key);
        return true;
    }

    World& world_;
    std::vector<GameObject*>& made_;
    ReadContext ctx_;
    std::map<std::string, GameObject*> ids_;
    std::map<std::string, GameObject*> paths_;
};

// Builds one object and, by recursion, its children. Most problems are recorded and the work goes
// on, so one run shows as many as possible; null comes back only when `j` is not a JSON object.
// `ptr` is the place in the document, such as /objects/0/children/1, while `parentPath` is made of
// object names, such as House/Door.
GameObject* LevelLoader::Stager::object(const Json& j, const std::string& ptr, Transform* parent,
                                        const std::string& parentPath) {
    if (!j.is_object()) {
        ctx_.error(ptr, "expected an object description, got " + jsonTypeName(j));
        return nullptr;
    }
    for (auto& [key, value] : j.items()) {
        if (std::find(kObjectKeys.begin(), kObjectKeys.end(), key) == kObjectKeys.end()) {
            ctx_.error(ptr + "/" + jsonPointerToken(key),
                       "unknown object key '" + key + "'" + didYouMean(key, kObjectKeys));
        }
    }
    std::string name = "Object";
    if (!readScalar(j, "name", name, ptr)) ctx_.error(ptr, "object has no \"name\"");
    GameObject& o = world_.newObject(name, parent, true);
    // Recorded at once, before anything below can throw, so that the cleanup knows this object
    // even if the rest of it is never read.
    made_.push_back(&o);

    const std::string path = parentPath.empty() ? name : parentPath + "/" + name;
    paths_.emplace(path, &o);  // the first of equal paths wins
    std::string id;
    if (readScalar(j, "id", id, ptr)) {
        // emplace keeps the first object under a repeated id, and the error makes the whole file
        // be refused.
        if (!ids_.emplace(id, &o).second)
            ctx_.error(ptr + "/id", "id '" + id + "' is used twice in this file");
    }
    std::string tag = o.tag();
    if (readScalar(j, "tag", tag, ptr)) o.setTag(tag);
    int layer = 0;
    if (readScalar(j, "layer", layer, ptr)) {
        if (layer < 0 || layer > 31)
            ctx_.error(ptr + "/layer", "layer must be 0…31, got " + std::to_string(layer));
        o.setLayer(layer);
    }
    bool active = true;
    readScalar(j, "active", active, ptr);
    // These defaults are written to the transform even when the file has none of the three keys:
    // no offset, no turn and a scale of one.
    Vec3 position{0}, scale{1};
    Quat rotation = kIdentity;
    readScalar(j, "position", position, ptr);
    readScalar(j, "rotation", rotation, ptr);
    readScalar(j, "scale", scale, ptr);
    o.transform().setLocalPosition(position);
    o.transform().setLocalRotation(rotation);
    o.transform().setLocalScale(scale);

    if (j.contains("components")) {
        const Json& comps = j["components"];
        if (!comps.is_array()) {
            ctx_.error(ptr + "/components", "expected a list of components, got " + jsonTypeName(comps));
        } else {
            for (size_t i = 0; i < comps.size(); ++i) {
                const std::string cptr = ptr + "/components/" + std::to_string(i);
                const Json& jc = comps[i];
                if (!jc.is_object() || !jc.contains("type") || !jc["type"].is_string()) {
                    ctx_.error(cptr, "expected {\"type\": \"ComponentName\", \"fields\": {...}}");
                    continue;
                }
                for (auto& [key, value] : jc.items())
                    if (std::find(kComponentKeys.begin(), kComponentKeys.end(), key) == kComponentKeys.end())
                        ctx_.error(cptr + "/" + jsonPointerToken(key),
                                   "unknown component key '" + key + "' (fields go inside \"fields\")");
                const std::string type = jc["type"].get<std::string>();
                // Transform is not in the registry, so this comes before the lookup.
                if (type == "Transform") {
                    ctx_.error(
                        cptr + "/type",
                        "every object has a Transform; set \"position\", \"rotation\", \"scale\" instead");
                    continue;
                }
                const TypeInfo* info = Registry::instance().find(type);
                // A type that is registered but has no create function cannot be made from a file,
                // so it is reported like an unknown name.
                if (!info || !info->create) {
                    ctx_.error(cptr + "/type", "unknown component '" + type + "'" +
                                                   didYouMean(type, Registry::instance().componentNames()));
                    continue;
                }
                std::unique_ptr<Component> c = info->create();
                bool enabled = true;
                if (jc.contains("enabled"))
                    fieldType<bool>().read(jc["enabled"], &enabled, ctx_, cptr + "/enabled");
                c->setEnabled(enabled);  // not attached yet: only the flag changes
                if (jc.contains("fields")) {
                    const Json& jf = jc["fields"];
                    if (!jf.is_object()) {
                        ctx_.error(cptr + "/fields",
                                   "expected an object of field values, got " + jsonTypeName(jf));
                    } else {
                        // Only designer fields are offered as suggestions. The loop below applies
                        // the same test, so a field that exists without being marked for designers
                        // is reported as unknown.
                        std::vector<std::string> names;
                        for (const FieldInfo* f : info->fields())
                            if (f->designer) names.push_back(f->name);
                        for (auto& [key, value] : jf.items()) {
                            const std::string fptr = cptr + "/fields/" + jsonPointerToken(key);
                            const FieldInfo* f = info->field(key);
                            if (!f || !f->designer) {
                                ctx_.error(fptr,
                                           "unknown field '" + key + "' of " + type + didYouMean(key, names));
                                continue;
                            }
                            // A value holding an oversized number is not read at all; its error is
                            // already recorded and the field keeps what the component was created
                            // with.
                            if (!numbersFitFloats(value, fptr, ctx_)) continue;
                            f->type().read(value, f->access(c.get()), ctx_, fptr);
                        }
                    }
                }
                // Runs after the loop over the fields, so the checks see the final values,
                // including the defaults of fields that the file leaves out.
                for (const FieldProblem& p : info->problems(static_cast<const Component*>(c.get())))
                    ctx_.error(cptr + "/fields/" + jsonPointerToken(p.field), p.reason);
                // Passes `info` along so that the component keeps the registration named in the
                // file. Only the owning pointer moves; the component itself stays at its address,
                // so references to its fields still hold when resolveRefs fills them in.
                o.attach(std::move(c), info->hooks, info);
            }
        }
    }

    // Before the children are made, so that they inherit the state from their parent.
    o.activeSelf_ = active;
    // Set directly rather than through setActive, which would notify the world. An object with
    // "active": true under an inactive parent gets activeSelf_ true but activeInHierarchy_ false.
    o.activeInHierarchy_ = active && (!parent || parent->gameObject().activeInHierarchy());

    if (j.contains("children")) {
        const Json& kids = j["children"];
        if (!kids.is_array()) {
            ctx_.error(ptr + "/children", "expected a list of objects, got " + jsonTypeName(kids));
        } else {
            // The result can be ignored, as a null child has already left an error. Each
            // generation uses two levels of JSON nesting, the list and the object, so the depth
            // limit applied in parse also bounds this recursion.
            for (size_t i = 0; i < kids.size(); ++i)
                object(kids[i], ptr + "/children/" + std::to_string(i), &o.transform(), path);
        }
    }
    return &o;
}

namespace {

// Destroys the parentless objects and leaves their subtrees to go with them. It works from `made`,
// not from the finished roots, because a root whose reading threw was never returned.
void discard(World& world, std::vector<GameObject*>& made) {
    for (GameObject* o : made)
        if (o->alive() && !o->transform().parent()) world.destroyImmediate(*o);
}

}  // namespace

Json LevelLoader::parse(const std::string& text, const std::string& fileName) {
    std::string error;
    std::optional<Json> j = parseJsonText(text, error);
    if (!j) throw LevelDataError({fileName + ": malformed JSON at " + error});
    return std::move(*j);
}

// `file` is the path to open and `shownName` the one used in messages; they differ when level data
// names a file relative to the content folder.
Json LevelLoader::parseFile(const std::string& file, const std::string& shownName) {
    // A folder opens as a stream on some systems and reads as nothing.
    if (isFolder(file))
        throw LevelDataError(
            {shownName + ": is a folder, not a file" + (file == shownName ? "" : " (" + file + ")")});
    // Binary mode hands the bytes on unchanged, without line-end translation. An empty file opens
    // normally and is then refused by parse as malformed JSON.
    std::ifstream in(file, std::ios::binary);
    if (!in) throw LevelDataError({shownName + ": cannot open file (" + file + ")"});
    std::stringstream ss;
    ss << in.rdbuf();
    return parse(ss.str(), shownName);
}

namespace {
// A static inside a function is built on first use, so sections can register from static objects
// in other source files, whose construction order is not fixed.
std::map<std::string, GameSectionRegistration::Check>& gameSections() {
    static std::map<std::string, GameSectionRegistration::Check> sections;
    return sections;
}
}  // namespace

// Registering a name a second time replaces its earlier check.
GameSectionRegistration::GameSectionRegistration(const std::string& name, Check check) {
    gameSections()[name] = std::move(check);
}

// The scene list is required and the title optional. Other keys must belong to a registered
// section, whose check runs here and whose JSON is kept as it stands in `sections`.
GameData LevelLoader::loadGame(const std::string& file) {
    const Json j = parseFile(file, file);
    ReadContext ctx;
    ctx.file = file;
    GameData g;
    if (!j.is_object())
        ctx.error("", "expected {\"title\": ..., \"scenes\": [...]}");
    else {
        for (auto& [key, value] : j.items()) {
            if (key == "title" || key == "scenes") continue;
            const auto section = gameSections().find(key);
            if (section == gameSections().end()) {
                ctx.error("/" + jsonPointerToken(key), "unknown key '" + key + "'");
                continue;
            }
            // A check reports places relative to its own section: "/volume" from the section
            // "audio" becomes "/audio/volume".
            for (const auto& [pointer, reason] : section->second(value))
                ctx.error("/" + jsonPointerToken(key) + pointer, reason);
            g.sections[key] = value;
        }
        if (j.contains("title")) fieldType<std::string>().read(j["title"], &g.title, ctx, "/title");
        if (!j.contains("scenes"))
            ctx.error("/scenes", "the game file has no build list \"scenes\"");
        else
            fieldType<std::vector<std::string>>().read(j["scenes"], &g.scenes, ctx, "/scenes");
        // Reported only when there is no other error, because a list that could not be read also
        // leaves `scenes` empty and would be blamed twice.
        if (j.contains("scenes") && g.scenes.empty() && ctx.errors.empty())
            ctx.error("/scenes", "the build list is empty");
    }
    if (!ctx.errors.empty()) throw LevelDataError(ctx.errors);
    return g;
}

// Returns the roots in file order, still dormant. It either delivers the whole scene or throws
// after removing what it made.
std::vector<GameObject*> LevelLoader::stage(World& world, const Json& doc, const std::string& fileName) {
    std::vector<GameObject*> made;
    Stager s(world, fileName, made);
    std::vector<GameObject*> roots;
    try {
        if (!doc.is_object() || !doc.contains("objects") || !doc["objects"].is_array()) {
            s.ctx().error("", "expected a scene {\"objects\": [...]}");
        } else {
            for (auto& [key, value] : doc.items())
                if (key != "objects")
                    s.ctx().error("/" + jsonPointerToken(key), "unknown scene key '" + key + "'");
            const Json& objs = doc["objects"];
            for (size_t i = 0; i < objs.size(); ++i)
                if (GameObject* o = s.object(objs[i], "/objects/" + std::to_string(i), nullptr, ""))
                    roots.push_back(o);
            s.resolveRefs();
        }
    } catch (const std::exception& e) {
        // A reader that threw instead of reporting: still refuse the file whole, never half-load it.
        s.ctx().error("", e.what());
    }
    if (!s.ctx().errors.empty()) {
        discard(world, made);
        throw LevelDataError(s.ctx().errors);
    }
    return roots;
}

// The document is itself the one root object, so pointers start at "" and a component is found at
// /components/0, while reference paths begin with the root's own name.
std::shared_ptr<Template> LevelLoader::loadTemplate(World& world, const std::string& file,
                                                    const std::string& path) {
    const Json doc = parseFile(file, path);
    std::vector<GameObject*> made;
    Stager s(world, path, made);
    GameObject* root = nullptr;
    try {
        root = s.object(doc, "", nullptr, "");
        s.resolveRefs();
    } catch (const std::exception& e) {
        s.ctx().error("", e.what());
    }
    if (!s.ctx().errors.empty()) {
        discard(world, made);
        throw LevelDataError(s.ctx().errors);
    }
    auto t = std::make_shared<Template>();
    // The root is set here: object() returns null only after recording an error, and that case has
    // thrown above. The template holds a reference, not ownership.
    t->root = Ref<GameObject>(root);
    t->path = path;
    return t;
}

// Returns the errors of the whole game, empty when there are none. A game file that fails to load
// ends the check at once, since there is no scene list to follow.
std::vector<std::string> LevelLoader::check(const std::string& gameFile, std::vector<std::string>* warnings,
                                            const SceneReview& review) {
    std::vector<std::string> errors;
    GameData game;
    try {
        game = loadGame(gameFile);
    } catch (const LevelDataError& e) {
        return e.errors();
    }
    WorldOptions opts;
    opts.contentRoot = std::filesystem::path(gameFile).parent_path().string();
    // For "data/game.json" the content root is "data"; a bare "game.json" has an empty parent
    // path, which becomes the current folder.
    if (opts.contentRoot.empty()) opts.contentRoot = ".";
    World world(opts);
    world.setGame(game);
    for (size_t i = 0; i < game.scenes.size(); ++i) {
        // The try block is inside the loop, so a broken scene adds its errors and the next one is
        // still checked.
        try {
            const std::string file = world.assets().resolve(game.scenes[i]);
            const Json doc = parseFile(file, game.scenes[i]);
            std::vector<GameObject*> roots = stage(world, doc, game.scenes[i]);
            // The review sees the staged objects before they are destroyed on the next line, so it
            // must not keep pointers to them. A scene that failed to stage never gets here, nor
            // does it produce warnings.
            if (review) review(game.scenes[i], roots);
            for (GameObject* o : roots) world.destroyImmediate(*o);
            if (warnings)
                for (std::string& w :
                     sceneWarnings(doc, game.scenes[i], static_cast<int>(game.scenes.size())))
                    warnings->push_back(std::move(w));
        } catch (const LevelDataError& e) {
            errors.insert(errors.end(), e.errors().begin(), e.errors().end());
        } catch (const std::exception& e) {
            // LevelDataError brings its own list of messages; other exceptions get the scene's
            // name put in front.
            errors.push_back(game.scenes[i] + ": " + e.what());
        }
        // No frame ends here to free what was removed; without this a long build list keeps every scene.
        world.compact();
    }
    return errors;
}

namespace {
// Registers how a template asset is loaded and what happens when it is released. With the content
// folder as root, its file prefabs/door.json is shown by just that relative path.
const AssetRegistration<Template> kTemplate(
    "Template",
    [](const std::string& file, AssetStore& store) {
        // Shown relative to the content folder, as level data names it.
        std::string shown = std::filesystem::relative(file, store.root()).string();
        return std::const_pointer_cast<Template>(LevelLoader::loadTemplate(store.world(), file, shown));
    },
    // The dormant tree lives in the world, not in the asset: it goes with it.
    [](const Template& t, AssetStore& store) {
        // The reference can come back empty, and then there is no tree left to destroy.
        if (GameObject* root = t.root.get()) store.world().destroyImmediate(*root);
    });
}  // namespace

}  // namespace wf
