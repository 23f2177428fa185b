#include "engine/scene/SceneLoader.h"

#include <algorithm>

#include "engine/core/Registry.h"
#include "engine/core/World.h"
#include "engine/io/Files.h"
#include "engine/scene/Project.h"

namespace zav {

namespace {

// Where in the file a problem is: "objects/2/components/0".
struct Failure {
    std::string path;
    std::string what;
};

[[noreturn]] void fail(std::string path, std::string what) { throw Failure{std::move(path), std::move(what)}; }

// Object paths are resolved among the scene's own objects, from its top level.
class ScenePaths : public LoadContext {
public:
    explicit ScenePaths(const std::vector<SceneObject*>& roots) : roots_(roots) {}
    SceneObject* resolve(std::string_view path) override {
        if (path.empty() || path.front() == '/' || path.back() == '/' || path.find("//") != std::string_view::npos) return nullptr;
        size_t slash = path.find('/');
        std::string_view first = path.substr(0, slash);
        for (SceneObject* r : roots_) {
            if (r->name != first) continue;
            if (slash == std::string_view::npos) return r;
            if (Transform* t = r->transform().find(path.substr(slash + 1))) return &t->object();
        }
        return nullptr;
    }

private:
    const std::vector<SceneObject*>& roots_;
};

struct PendingComponent {
    Component* component;
    const TypeInfo* type;
    const nlohmann::json* entry;
    std::string path;  // "objects/0/components/1"
};

class Loader {
public:
    Loader(World& world, const Project& project, bool checkOnly) : world_(world), project_(project), checkOnly_(checkOnly) {}

    LoadedScene load(const nlohmann::json& scene, std::string_view label) {
        try {
            return loadAll(scene, label);
        } catch (Failure& f) {
            discard();
            std::string msg(label);
            if (!f.path.empty()) msg += ": " + f.path;
            throw SceneError(msg + ": " + f.what);
        } catch (...) {
            discard();
            throw;
        }
    }

private:
    LoadedScene loadAll(const nlohmann::json& scene, std::string_view label) {
        if (!scene.is_object()) fail("", "a scene must be a JSON object with \"name\" and \"objects\", got " + describeJsonType(scene));
        LoadedScene out;
        for (auto it = scene.begin(); it != scene.end(); ++it)
            if (it.key() != "name" && it.key() != "objects") fail(it.key(), "unknown key (a scene has \"name\" and \"objects\")");
        if (auto it = scene.find("name"); it != scene.end()) {
            if (!it->is_string()) fail("name", "expected a text, got " + describeJsonType(*it));
            out.name = it->get<std::string>();
        } else {
            out.name = std::filesystem::path(std::string(label)).stem().string();
        }
        auto objs = scene.find("objects");
        if (objs == scene.end()) fail("", "\"objects\" is missing");
        if (!objs->is_array()) fail("objects", "expected an array of objects, got " + describeJsonType(*objs));

        // Phase 1: every object and component, lifecycle held back.
        for (size_t i = 0; i < objs->size(); ++i) createObject((*objs)[i], "objects/" + std::to_string(i), nullptr);

        // Phase 2: every field, now that every path can be resolved.
        ScenePaths paths(roots_);
        for (auto& p : pending_) loadFields(p, paths);

        if (checkOnly_) {
            discard();
            return out;
        }
        // Phase 3: the lifecycle starts, in file order.
        out.roots = roots_;
        out.objects = created_;
        roots_.clear();
        std::vector<SceneObject*> all = std::move(created_);
        created_.clear();
        world_.awaken(all);
        return out;
    }

    SceneObject& createObject(const nlohmann::json& j, const std::string& at, SceneObject* parent) {
        if (!j.is_object()) fail(at, "expected an object, got " + describeJsonType(j));
        for (auto it = j.begin(); it != j.end(); ++it) {
            static const char* const known[] = {"name", "tag", "layer", "active", "position", "rotation", "scale", "components", "children"};
            if (std::find_if(std::begin(known), std::end(known), [&](const char* k) { return it.key() == k; }) == std::end(known))
                fail(at + "/" + it.key(), "unknown key of an object (name, tag, layer, active, position, rotation, scale, components, children)");
        }
        auto nameIt = j.find("name");
        if (nameIt == j.end()) fail(at, "an object needs a \"name\"");
        if (!nameIt->is_string()) fail(at + "/name", "expected a text, got " + describeJsonType(*nameIt));
        std::string name = nameIt->get<std::string>();
        if (name.empty()) fail(at + "/name", "an object's name cannot be empty");
        if (name.find('/') != std::string::npos) fail(at + "/name", "an object's name cannot contain '/' (it separates the parts of a path)");

        SceneObject& o = world_.createObjectLoading(name, parent);
        created_.push_back(&o);
        if (!parent) roots_.push_back(&o);
        fillObject(o, j, at);
        return o;
    }

    void fillObject(SceneObject& o, const nlohmann::json& j, const std::string& at) {
        if (auto it = j.find("tag"); it != j.end()) {
            if (!it->is_string()) fail(at + "/tag", "expected a text, got " + describeJsonType(*it));
            std::string tag = it->get<std::string>();
            if (!project_.tags.empty() && !project_.hasTag(tag)) fail(at + "/tag", "the tag \"" + tag + "\" is not one of the project's tags");
            o.tag = tag;
        }
        if (auto it = j.find("layer"); it != j.end()) {
            if (!it->is_string()) fail(at + "/layer", "expected a layer name, got " + describeJsonType(*it));
            int layer = project_.layerIndex(it->get<std::string>());
            if (layer < 0) fail(at + "/layer", "no layer named " + it->dump() + " in the project");
            o.layer = layer;
        }
        if (auto it = j.find("active"); it != j.end()) {
            if (!it->is_boolean()) fail(at + "/active", "expected true or false, got " + describeJsonType(*it));
            o.setActive(it->get<bool>());
        }
        NoPaths none;
        auto vec = [&](const char* key, auto& target) {
            auto it = j.find(key);
            if (it == j.end()) return;
            try {
                Codec<std::decay_t<decltype(target)>>::load(target, *it, none);
            } catch (FieldError& e) {
                fail(at + "/" + key + e.path, e.what());
            }
        };
        vec("position", o.transform().localPosition);
        vec("rotation", o.transform().localRotation);
        vec("scale", o.transform().localScale);

        if (auto it = j.find("components"); it != j.end()) {
            if (!it->is_array()) fail(at + "/components", "expected an array of components, got " + describeJsonType(*it));
            for (size_t i = 0; i < it->size(); ++i) createComponent(o, (*it)[i], at + "/components/" + std::to_string(i));
        }
        if (auto it = j.find("children"); it != j.end()) {
            if (!it->is_array()) fail(at + "/children", "expected an array of objects, got " + describeJsonType(*it));
            for (size_t i = 0; i < it->size(); ++i) createObject((*it)[i], at + "/children/" + std::to_string(i), &o);
        }
    }

    void createComponent(SceneObject& o, const nlohmann::json& j, const std::string& at) {
        if (!j.is_object()) fail(at, "expected a component {\"type\", ...}, got " + describeJsonType(j));
        auto typeIt = j.find("type");
        if (typeIt == j.end()) fail(at, "a component needs a \"type\"");
        if (!typeIt->is_string()) fail(at + "/type", "expected a type name, got " + describeJsonType(*typeIt));
        std::string typeName = typeIt->get<std::string>();
        if (typeName == "Transform") fail(at + "/type", "every object has its Transform: give \"position\", \"rotation\" and \"scale\" on the object");
        const TypeInfo* type = Registry::get().find(typeName);
        if (!type) fail(at + "/type", "unknown component type \"" + typeName + "\"");
        if (type->isRecord || !type->create) fail(at + "/type", "\"" + typeName + "\" is a record, not a component");

        bool enabled = true;
        if (auto it = j.find("enabled"); it != j.end()) {
            if (!it->is_boolean()) fail(at + "/enabled", "expected true or false, got " + describeJsonType(*it));
            enabled = it->get<bool>();
        }
        // Unknown and read-only fields are refused now, before anything else is read.
        for (auto it = j.begin(); it != j.end(); ++it) {
            if (it.key() == "type" || it.key() == "enabled") continue;
            const FieldInfo* f = type->field(it.key());
            if (!f) fail(at + "/" + it.key(), typeName + " has no field \"" + it.key() + "\"");
            if (!f->authored || !f->load) fail(at + "/" + it.key(), "\"" + it.key() + "\" of " + typeName + " is read-only state, not an authored field");
        }
        Component& c = o.attach(type->create());
        if (!enabled) c.setEnabled(false);
        pending_.push_back({&c, type, &j, at});
    }

    void loadFields(const PendingComponent& p, LoadContext& paths) {
        for (auto it = p.entry->begin(); it != p.entry->end(); ++it) {
            if (it.key() == "type" || it.key() == "enabled") continue;
            const FieldInfo* f = p.type->field(it.key());
            std::string at = p.path + "/" + it.key();
            try {
                f->load(p.component, it.value(), paths);
            } catch (FieldError& e) {
                fail(at + e.path, e.what());
            } catch (std::exception& e) {
                fail(at, e.what());
            }
        }
    }

    // Nothing of a scene that failed stays behind; no hook has run, so none runs now.
    void discard() {
        for (SceneObject* r : roots_) world_.destroy(*r);
        roots_.clear();
        created_.clear();
        pending_.clear();
    }

    struct NoPaths : LoadContext {
        SceneObject* resolve(std::string_view) override { return nullptr; }
    };

    World& world_;
    const Project& project_;
    bool checkOnly_;
    std::vector<SceneObject*> roots_;
    std::vector<SceneObject*> created_;
    std::vector<PendingComponent> pending_;
};

}  // namespace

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

namespace {
const Project& orMinimal(const Project* project) {
    static const Project minimal = Project::minimal();
    return project ? *project : minimal;
}
}  // namespace

LoadedScene loadSceneJson(World& world, const nlohmann::json& scene, std::string_view label, const Project* project) {
    return Loader(world, orMinimal(project), false).load(scene, label);
}

void checkSceneJson(const nlohmann::json& scene, std::string_view label, const Project* project) {
    World scratch;
    Loader(scratch, orMinimal(project), true).load(scene, label);
}

LoadedScene loadScene(World& world, const std::filesystem::path& file, const Project* project) {
    nlohmann::json j = readSceneFile(file);
    return loadSceneJson(world, j, file.string(), project);
}

}  // namespace zav
