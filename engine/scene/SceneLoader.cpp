/*
 * Builds a scene's objects from JSON in three phases: all objects and components are created, then
 * component fields are filled, so that a path may name any object, and last the world awakens
 * them. A template entry is turned into a changed copy of the template's JSON, which then takes
 * the same route as plain entries. A fault carries the place where its value was written; loading
 * and checking stop at the first one, while inspecting collects them. Checking and inspecting use
 * a scratch world and leave out the last phase.
 */
#include "engine/scene/SceneLoader.h"

#include <algorithm>
#include <deque>
#include <map>
#include <unordered_map>

#include "engine/core/Registry.h"
#include "engine/core/World.h"
#include "engine/io/Files.h"
#include "engine/scene/ContentFiles.h"
#include "engine/scene/Project.h"

namespace zav {

namespace {

using Json = nlohmann::json;
namespace fs = std::filesystem;

// A file the loader reads: the scene, or a template copied into it.
struct Source {
    std::string file;   // as messages name it
    std::string where;  // for a template's copy: where it was placed ("city.json: objects/10"); "" for the scene
    bool hidden = false;  // the stand-in scene around a template checked on its own: never named
    std::string scenePath;  // for a template's copy: the JSON path in the scene of the entry that placed it
};

// A place in a file: "objects/2/components/0" of city.json.
struct Origin {
    // Points into the loader's own list of sources, so an Origin must not outlive the Loader that
    // made it.
    const Source* src;
    std::string path;
};

// The empty path is the top of the file; without this case its keys would read "/objects".
std::string join(const std::string& path, std::string_view key) {
    return path.empty() ? std::string(key) : path + "/" + std::string(key);
}

// Used inside the loader only and turned into text before it leaves. It does not derive from
// std::exception, so the handlers for std::exception let it pass on to step() or load().
struct Failure {
    Origin at;
    std::string what;
};

[[noreturn]] void fail(Origin at, std::string what) { throw Failure{std::move(at), std::move(what)}; }

// Gives "city.json: objects/2/name: an object's name cannot be empty", and for a copy also where
// it was placed. The path is left out for a hidden source, because its entry is not in any file
// the reader could open.
std::string message(const Failure& f) {
    const Source& s = *f.at.src;
    std::string msg = s.file;
    if (!f.at.path.empty() && !s.hidden) msg += ": " + f.at.path;
    msg += ": " + f.what;
    if (!s.where.empty()) msg += " (in the copy placed at " + s.where + ")";
    return msg;
}

// A JSON pointer token: '~' and '/' escaped.
std::string pointerToken(std::string_view key) {
    // Works character by character so that an escape is not escaped again: "a/b~" becomes
    // "a~1b~0".
    std::string out;
    for (char c : key) {
        if (c == '~') out += "~0";
        else if (c == '/') out += "~1";
        else out += c;
    }
    return out;
}

// The top-level objects that paths start from: a scene's, or one copy of a template's
// (by the names the template gives them). Paths written in a template look in its own
// copy first, then where the copy was placed.
using Named = std::pair<std::string, SceneObject*>;
// The parent is the scope of the place where the copy was put; the scene's own scope has none.
// Both outlive the components waiting for their fields, which keep pointers to them.
struct Scope {
    const Scope* parent = nullptr;
    std::vector<Named> roots;
};

// Looks up the names that fields give, seen from the file the component was written in.
class ScopedPaths : public LoadContext {
public:
    ScopedPaths(const Scope* scope, const Project& project) : scope_(scope), project_(project) {}
    int layerSlot(std::string_view name) override { return project_.layerIndex(name); }
    SceneObject* resolve(std::string_view path) override {
        // Empty parts are refused up front, so the rest can rely on a first part that is a name.
        if (path.empty() || path.front() == '/' || path.back() == '/' || path.find("//") != std::string_view::npos) return nullptr;
        size_t slash = path.find('/');
        std::string_view first = path.substr(0, slash);
        // Goes from the innermost copy outwards. When a top-level object has the right name but
        // not the rest of the path, the search goes on with the next of that name and then with
        // the outer scopes, so "lamp/bulb" may be found in the scene although the copy has a
        // "lamp" without a bulb.
        for (const Scope* s = scope_; s; s = s->parent)
            for (const auto& [name, r] : s->roots) {
                if (name != first) continue;
                if (slash == std::string_view::npos) return r;
                if (Transform* t = r->transform().find(path.substr(slash + 1))) return &t->object();
            }
        return nullptr;
    }

private:
    const Scope* scope_;
    const Project& project_;
};

// For position, rotation and scale, which are read while objects are still being made and so
// cannot refer to one.
struct NoPaths : LoadContext {
    SceneObject* resolve(std::string_view) override { return nullptr; }
};

// A component made in the first phase whose fields are read in the second. `entry` points into the
// scene's JSON or a template's copy, neither of which may move or change in between.
struct PendingComponent {
    Component* component;
    const TypeInfo* type;
    const Json* entry;
    Origin at;  // the entry's place: "objects/0/components/1"
    const Scope* scope;
};

constexpr size_t kMaxTemplateDepth = 16;

const char* const kObjectKeys[] = {"name", "tag", "layer", "active", "position", "rotation", "scale", "components", "children"};
// The keys an override may set on an object directly. The name and the lists are left out because
// paths and the places of changes depend on them.
const char* const kPlacedKeys[] = {"tag", "layer", "active", "position", "rotation", "scale"};

template <size_t N>
bool oneOf(const char* const (&list)[N], std::string_view key) {
    return std::find_if(std::begin(list), std::end(list), [&](const char* k) { return key == k; }) != std::end(list);
}

// Load and Check throw at the first fault; Inspect notes it and goes on. Only Load keeps the
// objects and starts their lifecycle.
enum class Mode { Load, Check, Inspect };

// Serves a single load. Its members hold the JSON copies, sources and scopes that pending
// components, scopes and recorded places point into, so they all live as long as the Loader.
class Loader {
public:
    Loader(World& world, const Project& project, Mode mode, fs::path contentFolder)
        : world_(world), project_(project), mode_(mode), contentFolder_(std::move(contentFolder)) {}

    // May be empty. Otherwise it is called for each component once its fields have been read.
    ComponentCheck check;
    // Canonical paths, each once, in the order they were first read.
    std::vector<fs::path> templatesUsed;

    // The problems found, in the order of the places in the scene they belong to.
    std::vector<std::string> problems() {
        // Stable, because the faults of one template copy share the place of the entry that put it
        // there and should keep the order they were found in.
        std::stable_sort(problems_.begin(), problems_.end(), [](const Problem& a, const Problem& b) { return before(a.place, b.place); });
        std::vector<std::string> out;
        for (auto& p : problems_) out.push_back(p.text);
        return out;
    }
    void addProblem(const Failure& f) {
        const Source& s = *f.at.src;
        // A fault inside a copy is filed under the scene entry that placed it, although its text
        // names the path in the template.
        problems_.push_back({s.where.empty() ? f.at.path : s.scenePath, message(f)});
    }

    LoadedScene load(const Json& scene, std::string_view label, bool hidden = false) {
        const Source& src = sources_.emplace_back(Source{std::string(label), "", hidden, ""});
        try {
            return loadAll(scene, src);
        } catch (Failure& f) {
            // Removes the objects made so far before anything leaves. The message is built here
            // too, while the source that the failure points to still exists.
            discard();
            throw SceneError(message(f));
        } catch (...) {
            discard();
            throw;
        }
    }

private:
    // Runs one step; when collecting every problem, a failed step is noted and loading goes on.
    template <class F>
    void step(F&& f) {
        // Outside Inspect a Failure goes straight through to load(), which ends the load.
        if (mode_ != Mode::Inspect) {
            f();
            return;
        }
        // Only a Failure is noted; any other exception still ends the inspection.
        try {
            f();
        } catch (Failure& e) {
            addProblem(e);
        }
    }

    // The place of `node`, a member `key` of the value at `parent`: where an override or a
    // template's placement wrote it, if one did.
    Origin originOf(const Json& node, const Origin& parent, std::string_view key) const {
        // Looked up by address, so `node` has to be the very element inside the copy, not a
        // duplicate of its value.
        if (auto it = overridden_.find(&node); it != overridden_.end()) return it->second;
        return {parent.src, join(parent.path, key)};
    }

    LoadedScene loadAll(const Json& scene, const Source& src) {
        Origin top{&src, ""};
        // Faults in the scene's frame are thrown outside step() and so end even an inspection:
        // without a list of objects there is nothing to go on with.
        if (!scene.is_object()) fail(top, "a scene must be a JSON object with \"name\" and \"objects\", got " + describeJsonType(scene));
        LoadedScene out;
        for (auto it = scene.begin(); it != scene.end(); ++it)
            if (it.key() != "name" && it.key() != "objects") fail({&src, it.key()}, "unknown key (a scene has \"name\" and \"objects\")");
        if (auto it = scene.find("name"); it != scene.end()) {
            if (!it->is_string()) fail({&src, "name"}, "expected a text, got " + describeJsonType(*it));
            out.name = it->get<std::string>();
        } else {
            // A label of "scenes/city.json" gives the name "city".
            out.name = fs::path(src.file).stem().string();
        }
        auto objs = scene.find("objects");
        if (objs == scene.end()) fail(top, "\"objects\" is missing");
        if (!objs->is_array()) fail({&src, "objects"}, "expected an array of objects, got " + describeJsonType(*objs));

        // Phase 1: every object and component, lifecycle held back.
        Scope& sceneScope = scopes_.emplace_back();
        for (size_t i = 0; i < objs->size(); ++i)
            step([&] { createEntry((*objs)[i], {&src, "objects/" + std::to_string(i)}, nullptr, &sceneScope, &sceneScope.roots); });

        // Phase 2: every field, now that every path can be resolved.
        for (auto& p : pending_) loadFields(p);

        // By now everything has been created and read, which is all that a check needs, so the
        // objects are removed without being awakened.
        if (mode_ != Mode::Load) {
            discard();
            return out;
        }
        // Phase 3: the lifecycle starts, in file order.
        out.roots = roots_;
        out.objects = created_;
        // The loader lets go of the objects before the lifecycle starts. Should awaken() throw,
        // discard() then has nothing to destroy.
        roots_.clear();
        std::vector<SceneObject*> all = std::move(created_);
        created_.clear();
        world_.awaken(all);
        return out;
    }

    // An object entry, or a template entry that stands for the template's objects. The
    // top-level objects made are added to `tops` (when given) under their names.
    void createEntry(const Json& j, const Origin& at, SceneObject* parent, Scope* scope, std::vector<Named>* tops) {
        // The test for an object comes first, so an entry of another kind reaches createObject,
        // which reports it.
        if (j.is_object() && j.contains("template")) {
            placeTemplate(j, at, parent, scope, tops);
            return;
        }
        SceneObject& o = createObject(j, at, parent, scope);
        // `tops` is null for children, so they are reached only through their parent's path and
        // never as the first part of one.
        if (tops) tops->push_back({o.name, &o});
    }

    SceneObject& createObject(const Json& j, const Origin& at, SceneObject* parent, Scope* scope) {
        if (!j.is_object()) fail(at, "expected an object, got " + describeJsonType(j));
        // Each unknown key gets its own step, so an inspection lists them all and still builds the
        // object.
        for (auto it = j.begin(); it != j.end(); ++it)
            if (!oneOf(kObjectKeys, it.key()))
                step([&] {
                    fail(originOf(*it, at, it.key()),
                         it.key() == "overrides"
                             ? "\"overrides\" belongs beside \"template\""
                             : "unknown key of an object (name, tag, layer, active, position, rotation, scale, components, children, or template)");
                });
        auto nameIt = j.find("name");
        // Name faults are thrown to the step around the whole entry: without a usable name no
        // object is made, and its components and children are skipped with it.
        if (nameIt == j.end()) fail(at, "an object needs a \"name\"");
        Origin nameAt = originOf(*nameIt, at, "name");
        if (!nameIt->is_string()) fail(nameAt, "expected a text, got " + describeJsonType(*nameIt));
        std::string name = nameIt->get<std::string>();
        if (name.empty()) fail(nameAt, "an object's name cannot be empty");
        if (name.find('/') != std::string::npos) fail(nameAt, "an object's name cannot contain '/' (it separates the parts of a path)");

        SceneObject& o = world_.createObjectLoading(name, parent);
        // An object is entered before its children, so created_ follows the order of the file with
        // parents first.
        created_.push_back(&o);
        // discard() destroys just these, so an object has to be listed before fillObject, which
        // may throw.
        if (!parent) roots_.push_back(&o);
        fillObject(o, j, at, scope);
        return o;
    }

    void fillObject(SceneObject& o, const Json& j, const Origin& at, Scope* scope) {
        // Each key has a step of its own here, so a bad tag does not keep the layer, the
        // components or the children from being inspected.
        if (auto it = j.find("tag"); it != j.end()) step([&] {
                Origin where = originOf(*it, at, "tag");
                if (!it->is_string()) fail(where, "expected a text, got " + describeJsonType(*it));
                std::string tag = it->get<std::string>();
                // A project with an empty tag list, such as the minimal one, accepts any tag.
                if (!project_.tags.empty() && !project_.hasTag(tag)) fail(where, "the tag \"" + tag + "\" is not one of the project's tags");
                o.tag = tag;
            });
        if (auto it = j.find("layer"); it != j.end()) step([&] {
                Origin where = originOf(*it, at, "layer");
                if (!it->is_string()) fail(where, "expected a layer name, got " + describeJsonType(*it));
                int layer = project_.layerIndex(it->get<std::string>());
                if (layer < 0) fail(where, "no layer named " + it->dump() + " in the project");
                o.setLayer(layer);
            });
        if (auto it = j.find("active"); it != j.end()) step([&] {
                if (!it->is_boolean()) fail(originOf(*it, at, "active"), "expected true or false, got " + describeJsonType(*it));
                o.setActive(it->get<bool>());
            });
        NoPaths none;
        // Reads a vector or rotation into a local value that starts from what the transform
        // already has, so a key left out changes nothing.
        auto vec = [&](const char* key, auto& target) {
            auto it = j.find(key);
            if (it == j.end()) return;
            step([&] {
                try {
                    Codec<std::decay_t<decltype(target)>>::load(target, *it, none);
                } catch (FieldError& e) {
                    Origin where = originOf(*it, at, key);
                    // The path from the codec starts with '/', so it is appended as it is:
                    // "objects/0/position" and "/1" give "objects/0/position/1".
                    fail({where.src, where.path + e.path}, e.what());
                }
            });
        };
        {
            Transform& t = o.transform();
            Vec3 position = t.localPosition(), scale = t.localScale();
            Quat rotation = t.localRotation();
            vec("position", position);
            vec("rotation", rotation);
            vec("scale", scale);
            t.setLocalPosition(position);
            t.setLocalRotation(rotation);
            t.setLocalScale(scale);
        }

        // The outer step covers a fault of the list itself, the inner ones a fault of a single
        // component, after which the next one is still tried.
        if (auto it = j.find("components"); it != j.end()) step([&] {
                Origin list = originOf(*it, at, "components");
                if (!it->is_array()) fail(list, "expected an array of components, got " + describeJsonType(*it));
                for (size_t i = 0; i < it->size(); ++i)
                    step([&] { createComponent(o, (*it)[i], originOf((*it)[i], list, std::to_string(i)), scope); });
            });
        if (auto it = j.find("children"); it != j.end()) step([&] {
                // originOf is asked for the list and again for each item, because a child may have
                // been added by the entry that placed the template and then belongs to that
                // entry's file.
                Origin list = originOf(*it, at, "children");
                if (!it->is_array()) fail(list, "expected an array of objects, got " + describeJsonType(*it));
                for (size_t i = 0; i < it->size(); ++i)
                    step([&] { createEntry((*it)[i], originOf((*it)[i], list, std::to_string(i)), &o, scope, nullptr); });
            });
    }

    // Makes and attaches the component but reads none of its fields, since these may name objects
    // that do not exist yet.
    void createComponent(SceneObject& o, const Json& j, const Origin& at, const Scope* scope) {
        if (!j.is_object()) fail(at, "expected a component {\"type\", ...}, got " + describeJsonType(j));
        auto typeIt = j.find("type");
        if (typeIt == j.end()) fail(at, "a component needs a \"type\"");
        Origin typeAt = originOf(*typeIt, at, "type");
        if (!typeIt->is_string()) fail(typeAt, "expected a type name, got " + describeJsonType(*typeIt));
        std::string typeName = typeIt->get<std::string>();
        if (typeName == "Transform") fail(typeAt, "every object has its Transform: give \"position\", \"rotation\" and \"scale\" on the object");
        const TypeInfo* type = Registry::get().find(typeName);
        if (!type) fail(typeAt, "unknown component type \"" + typeName + "\"");
        // A type without a create function cannot be attached, so it is refused before create is
        // called below.
        if (type->isRecord || !type->create) fail(typeAt, "\"" + typeName + "\" is a record, not a component");

        bool enabled = true;
        if (auto it = j.find("enabled"); it != j.end()) step([&] {
                if (!it->is_boolean()) fail(originOf(*it, at, "enabled"), "expected true or false, got " + describeJsonType(*it));
                enabled = it->get<bool>();
            });
        // Unknown and read-only fields are refused now, before anything else is read.
        for (auto it = j.begin(); it != j.end(); ++it) {
            if (it.key() == "type" || it.key() == "enabled") continue;
            // Looks only at the type's description, not at the value. In an inspection the
            // component is still made, and loadFields passes over the refused fields.
            step([&] {
                const FieldInfo* f = type->field(it.key());
                Origin where = originOf(*it, at, it.key());
                if (!f) fail(where, typeName + " has no field \"" + it.key() + "\"");
                if (!f->authored || !f->load) fail(where, "\"" + it.key() + "\" of " + typeName + " is read-only state, not an authored field");
            });
        }
        Component& c = o.attach(type->create());
        if (!enabled) c.setEnabled(false);
        // Keeps the address of the entry, not a duplicate, so that loadFields can still match its
        // values with the places recorded for overrides.
        pending_.push_back({&c, type, &j, at, scope});
    }

    // The second phase for one component. The scope is the one its entry was written in, so the
    // same path in two copies of a template leads each to its own object.
    void loadFields(const PendingComponent& p) {
        ScopedPaths paths(p.scope, project_);
        for (auto it = p.entry->begin(); it != p.entry->end(); ++it) {
            if (it.key() == "type" || it.key() == "enabled") continue;
            const FieldInfo* f = p.type->field(it.key());
            if (!f || !f->authored || !f->load) continue;  // already reported
            step([&] {
                Origin at = originOf(it.value(), p.at, it.key());
                try {
                    f->load(p.component, it.value(), paths);
                } catch (FieldError& e) {
                    // Caught ahead of std::exception because it knows the path below the field;
                    // any other error is placed at the field as a whole.
                    fail(placeBelow(it.value(), at, e.path), e.what());
                } catch (std::exception& e) {
                    fail(at, e.what());
                }
            });
        }
        // Runs even when some fields could not be read in an inspection, so the check may meet a
        // component that still holds defaults.
        if (check) {
            ComponentReport report = [&](std::string_view sub, const std::string& what) {
                // For "gears/1" the key is "gears" and the rest "/1". A field that the entry has
                // is reported where it was written, possibly in an override; one left out is
                // reported by its path below the component.
                size_t slash = sub.find('/');
                std::string_view key = sub.substr(0, slash);
                Origin at = p.at;
                if (auto it = p.entry->find(key); it != p.entry->end()) {
                    at = originOf(*it, p.at, key);
                    if (slash != std::string_view::npos) at = placeBelow(*it, at, std::string(sub.substr(slash)));
                } else {
                    at.path = join(at.path, sub);
                }
                addProblem({at, what});
            };
            check(*p.component, report);
        }
    }

    // The place of a fault `sub` ("/gears/1") below a value: an override may have written it.
    Origin placeBelow(const Json& value, const Origin& at, const std::string& sub) const {
        if (!sub.empty()) {
            // at() throws when the value has no such element, as with a missing member. The fault
            // is then placed below `at` by its path alone.
            try {
                const Json& node = value.at(Json::json_pointer(sub));
                if (auto it = overridden_.find(&node); it != overridden_.end()) return it->second;
            } catch (const std::exception&) {
            }
        }
        return {at.src, at.path + sub};
    }

    // --- templates ------------------------------------------------------------------------

    const Json& readTemplate(const fs::path& file, const std::string& name, const Origin& at) {
        // A template is read once per load however often it is placed. The returned reference
        // stays good because a std::map does not move its entries when others are added.
        if (auto it = templateFiles_.find(file); it != templateFiles_.end()) return it->second;
        std::string text;
        try {
            text = files::readText(file);
        } catch (const std::exception& e) {
            fail(at, "cannot read the template \"" + name + "\": " + e.what());
        }
        Json j;
        try {
            j = Json::parse(text);
        } catch (const Json::parse_error& e) {
            fail(at, "the template \"" + name + "\" is not valid JSON: " + e.what());
        }
        return templateFiles_.emplace(file, std::move(j)).first->second;
    }

    // Where an override or the placement wrote each changed value of a copy, by JSON
    // pointer; turned into addresses once the copy is complete.
    using Changes = std::vector<std::pair<std::string, Origin>>;

    static void merge(Json& target, const Json& value, const std::string& pointer, const Origin& at, Changes& changes) {
        // Objects are merged key by key, and anything else, arrays included, is replaced whole:
        // {"a": 1} over {"a": 0, "b": 2} gives {"a": 1, "b": 2}, while [5] over [1, 2] gives [5].
        if (target.is_object() && value.is_object()) {
            for (auto it = value.begin(); it != value.end(); ++it)
                merge(target[it.key()], *it, pointer + "/" + pointerToken(it.key()), {at.src, join(at.path, it.key())}, changes);
            return;
        }
        target = value;
        // Recorded only where a value was really replaced, so values that the template wrote keep
        // the template as their place.
        changes.push_back({pointer, at});
    }

    // The object at `path` among a template's top-level objects (by the template's names).
    static Json* findInCopy(std::vector<Json*>& roots, const std::vector<std::string>& rootNames, std::string_view path,
                            std::string& pointer, const std::vector<std::string>& rootPointers) {
        size_t slash = path.find('/');
        std::string_view first = path.substr(0, slash);
        for (size_t i = 0; i < roots.size(); ++i) {
            Json* o = roots[i];
            // Entries that place another template are passed over, since their objects are not
            // part of this copy's JSON. The names are those saved beforehand, because the entry
            // may have renamed the top-level object.
            if (!o->is_object() || o->contains("template") || rootNames[i] != first) continue;
            std::string ptr = rootPointers[i];
            std::string_view rest = slash == std::string_view::npos ? std::string_view() : path.substr(slash + 1);
            // True from the start, so a path of one part is the top-level object itself. For each
            // further part it is cleared and set again only when a child of that name turns up.
            bool found = true;
            while (!rest.empty() && found) {
                size_t s = rest.find('/');
                std::string_view part = rest.substr(0, s);
                rest = s == std::string_view::npos ? std::string_view() : rest.substr(s + 1);
                found = false;
                auto kids = o->find("children");
                if (kids == o->end() || !kids->is_array()) break;
                for (size_t k = 0; k < kids->size(); ++k) {
                    Json& c = (*kids)[k];
                    if (c.is_object() && !c.contains("template") && c.value("name", std::string()) == part) {
                        o = &c;
                        ptr += "/children/" + std::to_string(k);
                        found = true;
                        break;
                    }
                }
            }
            // When a part was not found, the next top-level object of the same name is tried.
            if (found) {
                pointer = ptr;
                return o;
            }
        }
        return nullptr;
    }

    // Copies a template's JSON, applies the keys beside "template", then the overrides, and hands
    // each top-level entry of the copy to createEntry. The changes are made on the JSON, so that a
    // changed value goes through the same checks as one written in the template.
    void placeTemplate(const Json& j, const Origin& at, SceneObject* parent, Scope* scope, std::vector<Named>* tops) {
        for (auto it = j.begin(); it != j.end(); ++it)
            if (!oneOf(kObjectKeys, it.key()) && it.key() != "template" && it.key() != "overrides")
                fail(originOf(*it, at, it.key()),
                     "unknown key of a template entry (template, overrides, name, tag, layer, active, position, rotation, scale, "
                     "components, children)");
        // The JSON is const, so the key must exist here; createEntry has made sure of it.
        const Json& nameJ = j["template"];
        Origin nameAt = originOf(nameJ, at, "template");
        if (!nameJ.is_string()) fail(nameAt, "expected a template file name, got " + describeJsonType(nameJ));
        std::string name = nameJ.get<std::string>();
        fs::path file;
        try {
            file = content::resolve(contentFolder_, name, "template");
        } catch (const content::NameError& e) {
            fail(nameAt, e.what());
        }
        std::error_code ec;
        // Compared in canonical form, so a file reached through a link is still recognised as the
        // same template.
        fs::path canonical = fs::weakly_canonical(file, ec);
        if (ec) canonical = file;
        // The stack holds only the templates being placed right now. Placing one twice side by
        // side is fine, but a template that places itself, directly or through another, would
        // never end.
        if (std::find(templateStack_.begin(), templateStack_.end(), canonical) != templateStack_.end()) {
            std::string chain;
            for (auto& n : templateNames_) chain += n + " -> ";
            fail(nameAt, "the template \"" + name + "\" contains itself: " + chain + name);
        }
        // With 16 templates open, a seventeenth inside them is refused.
        if (templateStack_.size() >= kMaxTemplateDepth)
            fail(nameAt, "templates nest more than " + std::to_string(kMaxTemplateDepth) + " deep");
        const Json& original = readTemplate(file, name, nameAt);
        if (std::find(templatesUsed.begin(), templatesUsed.end(), canonical) == templatesUsed.end()) templatesUsed.push_back(canonical);

        const Source& src = sources_.emplace_back(
            Source{name, at.src->hidden ? std::string() : at.src->file + ": " + at.path + (at.src->where.empty() ? "" : " in the copy placed at " + at.src->where),
                   false, at.src->where.empty() ? at.path : at.src->scenePath});
        if (!original.is_array() && !original.is_object())
            fail({&src, ""}, "a template holds an array of objects or one object, got " + describeJsonType(original));

        // The copy, changed as the entry says.
        Json& copy = copies_.emplace_back(original);
        std::vector<Json*> roots;
        std::vector<std::string> rootPointers;
        std::vector<Origin> rootOrigins;
        // Both forms end up as one list. A single object has the pointer "", the items of an array
        // have "/0", "/1" and so on; the origins use the same index without the slash.
        if (copy.is_object()) {
            roots.push_back(&copy);
            rootPointers.push_back("");
            rootOrigins.push_back({&src, ""});
        } else {
            for (size_t i = 0; i < copy.size(); ++i) {
                roots.push_back(&copy[i]);
                rootPointers.push_back("/" + std::to_string(i));
                rootOrigins.push_back({&src, std::to_string(i)});
            }
        }
        std::vector<std::string> templateNamesOfRoots;
        // Saved before a "name" beside "template" can rename the object, since overrides and paths
        // inside the template go by the original names.
        for (Json* r : roots) templateNamesOfRoots.push_back(r->is_object() ? r->value("name", std::string()) : std::string());

        // Places are kept as pointers for now: adding to a JSON array may move its elements, which
        // would leave addresses taken earlier pointing nowhere.
        Changes changes;
        for (auto it = j.begin(); it != j.end(); ++it) {
            const std::string& key = it.key();
            if (key == "template" || key == "overrides") continue;
            Origin keyAt = originOf(*it, at, key);
            // With several top-level objects it would be unclear which one the key is for, so the
            // entry has to name it under "overrides".
            if (roots.size() != 1)
                fail(keyAt, "\"" + key + "\" beside \"template\" changes the copy's one top-level object, but \"" + name + "\" has " +
                                std::to_string(roots.size()) + " (change them under \"overrides\")");
            if (!roots[0]->is_object() || roots[0]->contains("template"))
                fail(keyAt, "\"" + key + "\" beside \"template\" changes the copy's one top-level object, but that of \"" + name +
                                "\" is itself a template entry (change it there)");
            Json& root = *roots[0];
            if (key == "components" || key == "children") {
                // Added after the template's own.
                if (!it->is_array()) fail(keyAt, "expected an array, got " + describeJsonType(*it));
                // Indexing creates a missing list as null, which then becomes an empty array.
                Json& list = root[key];
                if (list.is_null()) list = Json::array();
                if (!list.is_array()) fail({&src, join(rootOrigins[0].path, key)}, "expected an array, got " + describeJsonType(list));
                for (size_t i = 0; i < it->size(); ++i) {
                    // The size is taken before the item is added: beside a template with two
                    // components, the first added one is recorded at "/components/2".
                    changes.push_back({rootPointers[0] + "/" + key + "/" + std::to_string(list.size()), originOf((*it)[i], keyAt, std::to_string(i))});
                    list.push_back((*it)[i]);
                }
            } else {
                // Replaces the template's value whole, without merging.
                root[key] = *it;
                changes.push_back({rootPointers[0] + "/" + key, keyAt});
            }
        }
        // Applied after the keys beside "template", so an override of the same key wins, and
        // components or children added there can be overridden too.
        if (auto ov = j.find("overrides"); ov != j.end()) {
            Origin ovAt = originOf(*ov, at, "overrides");
            if (!ov->is_object()) fail(ovAt, "expected an object of changes by object path, got " + describeJsonType(*ov));
            for (auto o = ov->begin(); o != ov->end(); ++o) {
                Origin objAt{ovAt.src, join(ovAt.path, o.key())};
                std::string objPointer;
                Json* obj = findInCopy(roots, templateNamesOfRoots, o.key(), objPointer, rootPointers);
                if (!obj) fail(objAt, "no object \"" + o.key() + "\" in the template \"" + name + "\"");
                if (!o->is_object()) fail(objAt, "expected an object of changes, got " + describeJsonType(*o));
                for (auto c = o->begin(); c != o->end(); ++c) {
                    const std::string& key = c.key();
                    Origin changeAt{objAt.src, join(objAt.path, key)};
                    // Such a key is created when the template's object does not have it.
                    if (oneOf(kPlacedKeys, key)) {
                        (*obj)[key] = *c;
                        changes.push_back({objPointer + "/" + key, changeAt});
                        continue;
                    }
                    if (key == "name")
                        fail(changeAt, "a copy keeps the template's names, which paths inside it rely on (\"name\" beside \"template\" "
                                       "renames a copy's one top-level object)");
                    if (key == "components" || key == "children" || key == "template")
                        fail(changeAt, "an override changes the fields of a component, by its type: \"" + key + "\" cannot be overridden");
                    // "AudioSource" is the object's first AudioSource, "AudioSource[1]" its second.
                    std::string type = key;
                    size_t index = 0;
                    // For "AudioSource[1]" the bracket is at 11 of 14 characters, so the type is
                    // the first 11 and the digits are the one character from 12: "1".
                    if (size_t b = key.find('['); b != std::string::npos && key.back() == ']') {
                        type = key.substr(0, b);
                        std::string digits = key.substr(b + 1, key.size() - b - 2);
                        // At most four digits, so the conversion below cannot overflow.
                        if (digits.empty() || digits.size() > 4 || !std::all_of(digits.begin(), digits.end(), [](char ch) { return ch >= '0' && ch <= '9'; }))
                            fail(changeAt, "expected a component type, or TYPE[N] for its N-th component of that type (from 0)");
                        index = static_cast<size_t>(std::stoi(digits));
                    }
                    Json* entry = nullptr;
                    std::string entryPointer;
                    // `seen` grows only on components of the wanted type, so the index counts
                    // among these and not over the whole list.
                    if (auto comps = obj->find("components"); comps != obj->end() && comps->is_array())
                        for (size_t k = 0, seen = 0; k < comps->size(); ++k)
                            if ((*comps)[k].is_object() && (*comps)[k].value("type", std::string()) == type && seen++ == index) {
                                entry = &(*comps)[k];
                                entryPointer = objPointer + "/components/" + std::to_string(k);
                                break;
                            }
                    if (!entry) {
                        // Three cases: a TYPE[N] whose type is unknown, a plain word that is
                        // neither an object key nor a type, and a known type of which the object
                        // has no such component.
                        if (!Registry::get().find(type) && type != key) fail(changeAt, "unknown component type \"" + type + "\"");
                        if (!Registry::get().find(type))
                            fail(changeAt, "not a key of an object (tag, layer, active, position, rotation, scale) nor a component type");
                        fail(changeAt, "the object \"" + o.key() + "\" of the template \"" + name + "\" has no " + key);
                    }
                    if (!c->is_object()) fail(changeAt, "expected an object of fields, got " + describeJsonType(*c));
                    for (auto f = c->begin(); f != c->end(); ++f) {
                        Origin fieldAt{changeAt.src, join(changeAt.path, f.key())};
                        if (f.key() == "type") fail(fieldAt, "an override cannot change a component's type");
                        // A field the template left out starts as null here and is then replaced
                        // by the override's value.
                        merge((*entry)[f.key()], *f, entryPointer + "/" + pointerToken(f.key()), fieldAt, changes);
                    }
                }
            }
        }
        // The copy is complete: its values' addresses hold from now on.
        for (auto& [pointer, origin] : changes) overridden_[&copy.at(Json::json_pointer(pointer))] = origin;

        Scope& own = scopes_.emplace_back();
        // Names are looked for in this copy first and then where it was placed, which lets a
        // template refer to objects around it.
        own.parent = scope;
        // Pushed only now, after the JSON is complete, and taken off again on both ways out. A
        // template left on the stack would make a later, separate use of it look like a loop.
        templateStack_.push_back(canonical);
        templateNames_.push_back(name);
        std::vector<Named> made;
        try {
            for (size_t i = 0; i < roots.size(); ++i) {
                // Shows afterwards what the step added: one object for a plain entry, any number
                // for a nested template, none when the step failed in an inspection.
                size_t before = made.size();
                step([&] { createEntry(*roots[i], rootOrigins[i], parent, &own, &made); });
                bool plain = !roots[i]->contains("template");
                // A plain object is entered under the template's own name. With "lamp" renamed to
                // "lamp2" by the entry, paths inside the template still find "lamp", while the
                // surrounding scope gets "lamp2" through `tops`.
                if (plain && made.size() == before + 1) own.roots.push_back({templateNamesOfRoots[i], made.back().second});
                else own.roots.insert(own.roots.end(), made.begin() + static_cast<std::ptrdiff_t>(before), made.end());
            }
        } catch (...) {
            templateStack_.pop_back();
            templateNames_.pop_back();
            throw;
        }
        templateStack_.pop_back();
        templateNames_.pop_back();
        // Passed on once all were made, so the scope around the copy sees them as top-level
        // objects of its own.
        if (tops) tops->insert(tops->end(), made.begin(), made.end());
    }

    struct Problem {
        std::string place;  // the JSON path in the scene it belongs to
        std::string text;
    };
    // JSON paths in file order for arrays: numbers as numbers ("objects/2" before "objects/10");
    // keys of one object by name.
    static bool before(std::string_view a, std::string_view b) {
        // Compares part by part and decides at the first difference.
        while (!a.empty() && !b.empty()) {
            size_t ea = a.find('/'), eb = b.find('/');
            std::string_view pa = a.substr(0, ea), pb = b.substr(0, eb);
            bool na = !pa.empty() && std::all_of(pa.begin(), pa.end(), [](char c) { return c >= '0' && c <= '9'; });
            bool nb = !pb.empty() && std::all_of(pb.begin(), pb.end(), [](char c) { return c >= '0' && c <= '9'; });
            // Where one part is a number and the other a word, the number goes first.
            if (na != nb) return na;
            // The indices are written without leading zeros, so the one with fewer digits is the
            // smaller: 2 comes before 10, which a comparison as text would turn round.
            if (na && pa.size() != pb.size()) return pa.size() < pb.size();
            if (pa != pb) return pa < pb;
            a = ea == std::string_view::npos ? std::string_view() : a.substr(ea + 1);
            b = eb == std::string_view::npos ? std::string_view() : b.substr(eb + 1);
        }
        return false;
    }
    std::vector<Problem> problems_;

    // Nothing of a scene that failed stays behind; no hook has run, so none runs now.
    void discard() {
        // These may lie in the caller's world, so whatever else it holds is left alone.
        for (SceneObject* r : roots_) world_.destroy(*r);
        roots_.clear();
        created_.clear();
        // The entries point to components of the objects just destroyed. With the lists empty,
        // calling this again does nothing.
        pending_.clear();
    }

    World& world_;
    const Project& project_;
    Mode mode_;
    fs::path contentFolder_;
    // Deques, because references to earlier elements must survive while nested templates add more;
    // a vector would move them.
    std::deque<Source> sources_;
    std::deque<Scope> scopes_;
    std::deque<Json> copies_;
    // The keys are addresses of values inside copies_, so a copy must not change once its places
    // have been entered.
    std::unordered_map<const Json*, Origin> overridden_;
    std::map<fs::path, Json> templateFiles_;
    // The two stacks grow and shrink together: canonical paths to recognise a loop, and names as
    // written to show it in the message.
    std::vector<fs::path> templateStack_;
    std::vector<std::string> templateNames_;
    std::vector<SceneObject*> roots_;
    std::vector<SceneObject*> created_;
    std::vector<PendingComponent> pending_;
};

// Static, so that the reference stays good after the call when no project was given.
const Project& orMinimal(const Project* project) {
    static const Project minimal = Project::minimal();
    return project ? *project : minimal;
}

// Template names are taken from the project's content folder; a scene without a project
// takes them from its own folder.
fs::path contentFolderFor(const Project& project, std::string_view label) {
    // The folder is empty for the minimal project. The label is then taken as a path:
    // "scenes/city.json" gives "scenes".
    if (!project.folder.empty()) return project.folder;
    return fs::path(std::string(label)).parent_path();
}

}  // namespace

// Both ways of failing come out as a SceneError. The parser does not know the file, so its name is
// added to a parse error.
nlohmann::json readSceneFile(const std::filesystem::path& file) {
    std::string text;
    try {
        text = files::readText(file);
    } catch (const std::exception& e) {
        throw SceneError(e.what());
    }
    try {
        return nlohmann::json::parse(text);
    } catch (const nlohmann::json::parse_error& e) {
        throw SceneError(file.string() + ": bad JSON: " + e.what());
    }
}

// The loader keeps addresses into `scene`, but only until this returns, so the caller may drop the
// JSON afterwards.
LoadedScene loadSceneJson(World& world, const nlohmann::json& scene, std::string_view label, const Project* project) {
    const Project& p = orMinimal(project);
    return Loader(world, p, Mode::Load, contentFolderFor(p, label)).load(scene, label);
}

// Throws a SceneError for the first fault and otherwise leaves nothing behind, as the objects are
// made in a world of its own.
void checkSceneJson(const nlohmann::json& scene, std::string_view label, const Project* project) {
    World scratch;
    const Project& p = orMinimal(project);
    Loader(scratch, p, Mode::Check, contentFolderFor(p, label)).load(scene, label);
}

LoadedScene loadScene(World& world, const std::filesystem::path& file, const Project* project) {
    nlohmann::json j = readSceneFile(file);
    return loadSceneJson(world, j, file.string(), project);
}

namespace {
SceneReport inspect(const Json& scene, std::string_view label, const Project& project, const fs::path& folder,
                    const ComponentCheck& check, bool hidden) {
    // Declared before the loader, which refers to it until the end.
    World scratch;
    Loader loader(scratch, project, Mode::Inspect, folder);
    loader.check = check;
    SceneReport report;
    try {
        // The returned scene is of no use here: the faults are gathered in the loader and read
        // from it below.
        loader.load(scene, label, hidden);
    } catch (const SceneError& e) {
        report.problems.push_back(e.what());  // the scene's own frame: nothing else could be read
    }
    std::vector<std::string> found = loader.problems();
    // A fault of the scene's frame, if there was one, stays ahead of the sorted ones.
    report.problems.insert(report.problems.end(), found.begin(), found.end());
    report.templates = std::move(loader.templatesUsed);
    return report;
}
}  // namespace

SceneReport inspectSceneJson(const nlohmann::json& scene, std::string_view label, const Project* project, const ComponentCheck& check) {
    const Project& p = orMinimal(project);
    return inspect(scene, label, p, contentFolderFor(p, label), check, false);
}

SceneReport inspectTemplateFile(const std::filesystem::path& file, const Project* project, const ComponentCheck& check) {
    const Project& p = orMinimal(project);
    // The template's name as a scene would give it, from the content folder when it lies there.
    fs::path folder = file.parent_path();
    // The starting point for a file outside the project's folder: its own folder serves as the
    // content folder.
    std::string name = file.filename().string();
    if (!p.folder.empty()) {
        std::error_code ec;
        fs::path rel = fs::weakly_canonical(file, ec).lexically_relative(fs::weakly_canonical(p.folder, ec));
        // A relative path that begins with ".." leads out of the content folder, so it cannot be a
        // template name there. A file templates/lamp.json in that folder gets the name
        // "templates/lamp.json".
        if (!ec && !rel.empty() && *rel.begin() != "..") {
            folder = p.folder;
            // Content names are split at '/', so the path is written with that separator on every
            // platform.
            name = rel.generic_string();
        }
    }
    // A scene whose one entry places the template, so the file goes through the same steps as in a
    // real scene. It is passed as hidden, which keeps this made-up entry out of the messages.
    Json stand = {{"name", file.stem().string()}, {"objects", Json::array({Json{{"template", name}}})}};
    return inspect(stand, name, p, folder, check, true);
}

}  // namespace zav
