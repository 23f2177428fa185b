/*
 * Walks scene files and templates and turns what is wrong with them into "error:" lines.
 * checkContent picks the files, and checkScene hands each parsed scene to inspectSceneJson
 * together with a callback from contentFileCheck, which looks up the content files a component
 * names. Problems come back as lists of texts; report prints and counts them in one Totals, whose
 * problem count decides the exit code. The scenes have to be checked before the templates, because
 * they fill the set of templates already covered.
 */
#include "app/cli/Check.h"

#include <algorithm>
#include <memory>
#include <set>

#include <CLI/CLI.hpp>

#include "engine/audio/AudioSource.h"
#include "engine/physics/Collider.h"
#include "engine/render/MeshRenderer.h"
#include "engine/scene/ContentFiles.h"
#include "engine/scene/Project.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "game/characters/Clothing.h"
#include "engine/io/Files.h"
#include "game/characters/Face.h"
#include "platform/locale/TranslatedText.h"

namespace zav::cli {

namespace fs = std::filesystem;

// The option writes into the caller's vector by reference while the command line is parsed, so
// that vector has to outlive the parse. It stays empty when no scene is given, and checkContent
// reads that as the whole project.
CLI::App* addCheckCommand(CLI::App& app, std::vector<std::string>& scenes) {
    auto* check = app.add_subcommand("check", "Load scenes without running them and list every problem (default: the whole project)");
    check->add_option("scenes", scenes, "Scene files (JSON)");
    return check;
}

namespace {

// The shapes every renderer knows, besides model files in the content folder.
constexpr std::string_view kBuiltInMeshes[] = {"box", "sphere", "capsule", "cylinder", "plane", "heightfield"};

}  // namespace

namespace {
// The string tables of a check, each read once: its texts, or what is wrong with it.
struct StringTables {
    // Either fault is empty and texts is an object of strings, or fault says why texts must not be
    // searched. Readers have to test fault first.
    struct Table {
        nlohmann::json texts;
        std::string fault;
    };
    std::vector<std::pair<std::string, Table>> tables;
    // Failures to read or parse a table do not leave this constructor; they are stored as that
    // table's fault and come out later, at the key of a TranslatedText. Tables keep the order of
    // the locales, and "en" gives the name strings/en.json.
    StringTables(const fs::path& folder, const std::vector<std::string>& locales) {
        for (const std::string& l : locales) {
            Table t;
            const std::string name = "strings/" + l + ".json";
            try {
                t.texts = nlohmann::json::parse(files::readText(folder / name));
                // The type is tested before the items are walked, since an array or a number has
                // no keys to name. When several values are not texts, the last one found is the
                // one the fault names.
                if (!t.texts.is_object()) t.fault = "must be a JSON object of key and text";
                else
                    for (auto& [k, v] : t.texts.items())
                        if (!v.is_string()) t.fault = "the value of \"" + k + "\" must be a text";
            } catch (const nlohmann::json::exception&) {
                t.fault = "is not valid JSON";
            } catch (const std::exception&) {
                // A JSON exception is a std::exception too, so this wider handler has to stay
                // second; otherwise bad JSON would be described as an unreadable file.
                t.fault = "cannot be read";
            }
            tables.emplace_back(name, std::move(t));
        }
    }
};
}  // namespace

// The set of materials and the string tables sit behind shared pointers, so copies of the returned
// callback go on working with the same state. Make a new callback for each scene: materials are
// told apart by address, and an address reused by a later scene would look already seen.
ComponentCheck contentFileCheck(fs::path contentFolder, std::vector<std::string> locales) {
    // A shared material is looked at once per scene, however many renderers draw with it.
    auto seenMaterials = std::make_shared<std::set<const Material*>>();
    // The tables are read now, not at the first component, and this has to come before the next
    // statement, which moves contentFolder away.
    auto strings = std::make_shared<StringTables>(contentFolder, locales);
    // The type tests are independent of each other, and a component that matches none of them
    // reports nothing. The first argument of report is the place inside the component, such as
    // "clip/file".
    return [folder = std::move(contentFolder), seenMaterials, strings](const Component& c, const ComponentReport& report) {
        if (auto* t = dynamic_cast<const TranslatedText*>(&c)) {
            if (t->key.empty()) report("key", "a TranslatedText needs a key");
            else
                for (const auto& [name, table] : strings->tables) {
                    // A table with a fault is reported at each text that has a key, so three such
                    // texts and one broken table give three problems. Its content is not searched,
                    // which avoids a misleading "no text" message on top.
                    if (!table.fault.empty()) report("key", "the string table " + name + ": " + table.fault);
                    else if (!table.texts.contains(t->key)) report("key", "no text for \"" + t->key + "\" in the string table " + name);
                }
        }
        // An empty name means the field is not filled in, which is no problem here. A name that
        // content::find rejects with a NameError becomes a problem at the same place as a missing
        // file, so one bad name does not end the check.
        auto file = [&](std::string_view name, std::string_view what, std::string_view at, content::Kind kind) {
            if (name.empty()) return;
            try {
                if (content::find(folder, name, what, kind).empty())
                    report(at, "no " + std::string(what) + " \"" + std::string(name) + "\" in the content folder");
            } catch (const content::NameError& e) {
                report(at, e.what());
            }
        };
        if (auto* s = dynamic_cast<const AudioSource*>(&c)) file(s->clip.file, "clip", "clip/file", content::Kind::File);
        if (auto* i = dynamic_cast<const Image*>(&c)) file(i->sprite, "sprite", "sprite", content::Kind::Picture);
        if (auto* b = dynamic_cast<const Button*>(&c)) file(b->image, "sprite", "image", content::Kind::Picture);
        // The characters' clothing textures and eye sprites are pictures named in fields.
        auto pictures = [&](const std::vector<std::string>& names, std::string_view what, const std::string& at) {
            // The index goes into the reported place: a missing second entry of textures is
            // reported at "textures/1".
            for (size_t i = 0; i < names.size(); ++i) file(names[i], what, at + "/" + std::to_string(i), content::Kind::Picture);
        };
        if (auto* cc = dynamic_cast<const CharacterClothing*>(&c)) {
            for (size_t i = 0; i < cc->characterMaterialsAndTextures.size(); ++i) {
                // The place grows level by level, for example
                // "characterMaterialsAndTextures/0/childTextures/2" for the third child texture of
                // the first entry.
                const std::string at = "characterMaterialsAndTextures/" + std::to_string(i);
                pictures(cc->characterMaterialsAndTextures[i].parentTextures, "texture", at + "/parentTextures");
                pictures(cc->characterMaterialsAndTextures[i].childTextures, "texture", at + "/childTextures");
            }
            for (size_t i = 0; i < cc->skinMaterials.size(); ++i) {
                const std::string at = "skinMaterials/" + std::to_string(i);
                file(cc->skinMaterials[i].texture1, "texture", at + "/texture1", content::Kind::Picture);
                file(cc->skinMaterials[i].texture2, "texture", at + "/texture2", content::Kind::Picture);
            }
        }
        if (auto* ct = dynamic_cast<const ChangeTexture*>(&c)) {
            pictures(ct->textures, "texture", "textures");
            file(ct->originalTexture, "texture", "originalTexture", content::Kind::Picture);
        }
        if (auto* te = dynamic_cast<const ToggleEyes*>(&c)) {
            file(te->eyesOnSprite, "sprite", "eyesOnSprite", content::Kind::Picture);
            file(te->eyesOffSprite, "sprite", "eyesOffSprite", content::Kind::Picture);
        }
        if (auto* r = dynamic_cast<const MeshRenderer*>(&c)) {
            if (r->mesh == "heightfield") {
                // Without a meshSource the renderer's own object has to carry the collider. This
                // case is handled before the list of built-in meshes, which also contains
                // "heightfield" and would accept it without a collider.
                const SceneObject* source = r->meshSource ? r->meshSource.get() : &r->object();
                if (!source->getComponent<HeightFieldCollider>())
                    report("mesh", "the mesh \"heightfield\" needs a HeightFieldCollider on \"" + source->path() + "\"");
            } else if (std::find(std::begin(kBuiltInMeshes), std::end(kBuiltInMeshes), r->mesh) == std::end(kBuiltInMeshes)) {
                file(r->mesh, "mesh", "mesh", content::Kind::File);
            }
            // The insert stands last because it has a side effect: a material is recorded only
            // once it is known to have a texture to look up. Its second value is false for a
            // material already recorded, which skips the repeated lookup.
            if (r->material && !r->material->mainTexture.empty() && seenMaterials->insert(r->material.get()).second)
                file(r->material->mainTexture, "texture", "material", content::Kind::Picture);
        }
    };
}

namespace {

struct Totals {
    int scenes = 0;
    int templates = 0;
    int problems = 0;
};

// A file as messages name it: from the working directory when it lies below it.
std::string shown(const fs::path& file) {
    // With the working directory /a, the file /a/b/s.json is shown as b/s.json. For /c/s.json the
    // relative form would start with "..", so the path is given as it came, as it is when the
    // working directory cannot be read.
    std::error_code ec;
    fs::path rel = file.lexically_proximate(fs::current_path(ec));
    if (ec || rel.empty() || *rel.begin() == "..") return file.string();
    return rel.string();
}

// A scene without a project, or with one that has no folder, is taken to have its content beside
// it: for x/s.json the content folder is x.
fs::path folderOf(const Project* project, const fs::path& scene) {
    return project && !project->folder.empty() ? project->folder : scene.parent_path();
}

void report(const std::vector<std::string>& problems, Totals& totals, const LineWriter& out) {
    for (const std::string& p : problems) out("error: " + p);
    totals.problems += static_cast<int>(problems.size());
}

// One scene file: its own problems and those of the templates it copies.
void checkScene(const fs::path& file, const Project* project, std::set<fs::path>& templatesSeen, Totals& totals,
                const LineWriter& out) {
    // Counted before the file is read, so a scene that cannot be read still appears in the
    // summary, next to its problem.
    ++totals.scenes;
    nlohmann::json j;
    try {
        j = readSceneFile(file);
    } catch (const SceneError& e) {
        report({e.what()}, totals, out);
        return;
    }
    // Without a project there are no locales and so no string tables; a TranslatedText is then
    // checked just for having a key.
    SceneReport r = inspectSceneJson(j, shown(file), project,
                                     contentFileCheck(folderOf(project, file), project ? project->locales : std::vector<std::string>{}));
    report(r.problems, totals, out);
    templatesSeen.insert(r.templates.begin(), r.templates.end());
}

// The .json files below a folder, in name order.
std::vector<fs::path> jsonFiles(const fs::path& folder) {
    std::vector<fs::path> out;
    std::error_code ec;
    // A folder that does not exist gives an empty list and no problem, so a project may do without
    // scenes/ or prefabs/.
    if (!fs::is_directory(folder, ec)) return out;
    // The error code forms keep the walk from throwing. An error while stepping ends it, and the
    // files found so far are kept.
    for (auto it = fs::recursive_directory_iterator(folder, ec); !ec && it != fs::recursive_directory_iterator(); it.increment(ec))
        if (it->is_regular_file(ec) && it->path().extension() == ".json") out.push_back(it->path());
    // The order of a directory walk is unspecified; sorting keeps the output the same from run to
    // run.
    std::sort(out.begin(), out.end());
    return out;
}

// A failed load is already printed and counted when this returns nullopt, so callers just stop or
// skip.
std::optional<Project> loadProject(const fs::path& file, Totals& totals, const LineWriter& out) {
    try {
        return Project::load(file);
    } catch (const std::exception& e) {
        report({e.what()}, totals, out);
        return std::nullopt;
    }
}

}  // namespace

int checkContent(const std::vector<std::string>& scenes, const ProjectFinder& findProject, const LineWriter& out) {
    Totals totals;
    std::set<fs::path> templatesSeen;
    if (scenes.empty()) {
        auto file = findProject(nullptr);
        if (!file) {
            out("error: cannot find the bundled game (content/project.json) above the program or the working directory");
            return 1;
        }
        std::optional<Project> project = loadProject(*file, totals, out);
        if (!project) return 1;
        // The project's scenes, then any other scene file in the content folder's scenes/.
        std::set<fs::path> listed;
        std::error_code ec;
        for (const SceneEntry& s : project->scenes) {
            // Both sides of the comparison are made canonical, so that scenes/../scenes/a.json and
            // scenes/a.json count as the same file and the scene is not checked again below.
            listed.insert(fs::weakly_canonical(s.file, ec));
            checkScene(s.file, &*project, templatesSeen, totals, out);
        }
        for (const fs::path& s : jsonFiles(project->folder / "scenes"))
            if (!listed.count(fs::weakly_canonical(s, ec))) checkScene(s, &*project, templatesSeen, totals, out);
        // Templates that no scene copies are checked on their own.
        for (const fs::path& t : jsonFiles(project->folder / "prefabs")) {
            // This relies on templatesSeen being complete, hence after both scene loops, and on
            // its paths having the same canonical form.
            if (templatesSeen.count(fs::weakly_canonical(t, ec))) continue;
            ++totals.templates;
            report(inspectTemplateFile(t, &*project, contentFileCheck(project->folder, project->locales)).problems, totals, out);
        }
    } else {
        for (const std::string& name : scenes) {
            fs::path scene = name;
            std::optional<Project> project;
            if (auto file = findProject(&scene)) {
                project = loadProject(*file, totals, out);
                // The scene is neither checked nor counted when its project is broken, but the
                // loop goes on with the next one. Finding no project at all is different: the
                // scene is then checked without one.
                if (!project) continue;
            }
            checkScene(scene, project ? &*project : nullptr, templatesSeen, totals, out);
        }
    }
    // Templates checked on their own were counted in the loop and never entered the set, so
    // nothing is counted twice: 3 copied by scenes and 2 checked alone make 5.
    totals.templates += static_cast<int>(templatesSeen.size());
    std::string summary = "check: " + std::to_string(totals.scenes) + (totals.scenes == 1 ? " scene, " : " scenes, ") +
                          std::to_string(totals.templates) + (totals.templates == 1 ? " template: " : " templates: ");
    if (totals.problems == 0) summary += "no problems";
    else summary += std::to_string(totals.problems) + (totals.problems == 1 ? " problem" : " problems");
    out(summary);
    return totals.problems == 0 ? 0 : 1;
}

}  // namespace zav::cli
