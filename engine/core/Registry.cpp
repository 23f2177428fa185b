/*
 * Collects type descriptions from registered builders and answers lookups of types, fields and
 * operations by name. add only stores a builder; the next find or all runs finalize, which builds
 * the types, bases first, then fills in type names and lastly default texts. callOperation and
 * printField start from a component's own TypeInfo and search its tables. A later add makes
 * finalize run again, but types already built are kept.
 */
#include "engine/core/Registry.h"

#include <algorithm>
#include <cstdio>

#include "engine/core/SceneEvent.h"
#include "engine/core/SceneObject.h"
#include "engine/core/World.h"

namespace zav {

// The type's own fields are searched first, so one named "enabled" hides the common one. Records
// skip the common fields, whose print casts the owner to Component.
const FieldInfo* TypeInfo::field(std::string_view n) const {
    for (auto& f : fields)
        if (f.name == n) return &f;
    if (!isRecord)
        for (auto& f : Registry::commonFields())
            if (f.name == n) return &f;
    return nullptr;
}

const OperationInfo* TypeInfo::op(std::string_view n) const {
    for (auto& o : ops)
        if (o.name == n) return &o;
    if (!isRecord)
        for (auto& o : Registry::commonOperations())
            if (o.name == n) return &o;
    return nullptr;
}

// `enabled`: printed as a field, set by the operation of the same name with true or false.
const std::vector<FieldInfo>& Registry::commonFields() {
    static const std::vector<FieldInfo> fields = [] {
        FieldInfo f;
        f.name = "enabled";
        f.typeName = Codec<bool>::typeName();
        f.authored = false;  // a scene entry's "enabled" key is read by the scene loader itself
        f.defaultText = "true";
        f.print = [](const void* owner, PrintPath rest, std::string& out) {
            return Codec<bool>::print(static_cast<const Component*>(owner)->enabled(), rest, out);
        };
        return std::vector<FieldInfo>{f};
    }();
    return fields;
}

const std::vector<OperationInfo>& Registry::commonOperations() {
    static const std::vector<OperationInfo> ops = [] {
        OperationInfo o;
        o.name = "enabled";
        o.argType = Codec<bool>::typeName();
        o.call = [](Component& c, const Json& arg, LoadContext&) {
            if (!arg.is_boolean()) codec_detail::wrong(arg, "true or false");
            // Refused even when the argument is true.
            if (&c == &c.transform()) throw std::runtime_error("a transform is always enabled");
            c.setEnabled(arg.get<bool>());
        };
        // The same type check as in call, but without needing a component.
        o.checkArg = [](const Json& arg, LoadContext&) {
            if (!arg.is_boolean()) codec_detail::wrong(arg, "true or false");
        };
        return std::vector<OperationInfo>{o};
    }();
    return ops;
}

Registry& Registry::get() {
    // Made on first use, so add works during static initialization whatever order the source files
    // start in.
    static Registry r;
    return r;
}

bool Registry::add(std::string name, Builder builder) {
    Registry& r = get();
    // A second builder under the same name replaces the first, but has no effect once that type is
    // built.
    r.pending_[name] = std::move(builder);
    r.finalized_ = false;
    return true;
}

void Registry::build(const std::string& name) {
    // Lets finalize visit types in any order: one already built as another's base is skipped here.
    if (types_.count(name)) return;
    auto it = pending_.find(name);
    if (it == pending_.end()) return;
    auto info = std::make_unique<TypeInfo>();
    Builder b = it->second;
    b(*info);
    // The base is built before its tables are copied. If its builder throws, this type is not
    // registered either; if no such base was registered, this type keeps just its own members and
    // a null base.
    if (!info->baseName.empty()) {
        // Base fields and operations come first; the type's own may hide them by name.
        build(info->baseName);
        auto base = types_.find(info->baseName);
        if (base != types_.end()) {
            info->base = base->second.get();
            // An overriding field takes the base field's place in the order: base fields a, b with
            // own fields b, c give a, own b, c.
            std::vector<FieldInfo> fields = base->second->fields;
            for (auto& f : info->fields) {
                auto same = std::find_if(fields.begin(), fields.end(), [&](const FieldInfo& x) { return x.name == f.name; });
                if (same != fields.end()) *same = f;
                else fields.push_back(f);
            }
            info->fields = std::move(fields);
            std::vector<OperationInfo> ops = base->second->ops;
            for (auto& o : info->ops) {
                auto same = std::find_if(ops.begin(), ops.end(), [&](const OperationInfo& x) { return x.name == o.name; });
                if (same != ops.end()) *same = o;
                else ops.push_back(o);
            }
            info->ops = std::move(ops);
        }
    }
    // The id is the index the type is about to get in byId_, so a base has a lower id than the
    // types built on it. The tables are touched only from here on, so a builder that throws leaves
    // no half-made entry.
    info->id = static_cast<uint16_t>(byId_.size());
    byId_.push_back(info.get());
    byType_[info->type] = info.get();
    // Moved last, since the lines above still use info. The raw pointers stay good because the
    // TypeInfo itself does not move.
    types_[name] = std::move(info);
}

void Registry::finalize() {
    if (finalized_) return;
    // Set before the work starts, so a find made by a builder or a default computation returns
    // from finalize at once instead of recursing.
    finalized_ = true;
    // A registration block that throws is a programming error; the other types still register.
    for (auto& [name, b] : pending_) {
        try {
            build(name);
        } catch (const std::exception& e) {
            std::fprintf(stderr, "zav: registering %s failed: %s\n", name.c_str(), e.what());
        }
    }
    // Names wait until the types are built, because recordTypeName gives a plain "record" for a
    // type it cannot find.
    for (auto& [name, t] : types_) {
        for (auto& f : t->fields)
            if (f.describeType) {
                f.typeName = f.describeType();
                // Cleared so that a later finalize does not describe the field again.
                f.describeType = nullptr;
            }
        for (auto& o : t->ops)
            if (o.describeArg) {
                o.argType = o.describeArg();
                o.describeArg = nullptr;
            }
    }
    // A separate pass, so that computing a default can rely on the type names being filled in.
    for (auto& [name, t] : types_)
        for (auto& f : t->fields)
            if (f.computeDefault) {
                try {
                    f.defaultText = f.computeDefault();
                } catch (const std::exception& e) {
                    // The failure becomes the visible default: an exception saying "no value"
                    // gives "(no value)".
                    f.defaultText = std::string("(") + e.what() + ")";
                }
                f.computeDefault = nullptr;
            }
}

const TypeInfo* Registry::find(std::string_view name) {
    finalize();
    auto it = types_.find(name);
    return it == types_.end() ? nullptr : it->second.get();
}

const TypeInfo* Registry::find(std::type_index type) {
    finalize();
    auto it = byType_.find(type);
    return it == byType_.end() ? nullptr : it->second;
}

std::vector<const TypeInfo*> Registry::all() {
    finalize();
    std::vector<const TypeInfo*> out;
    for (auto& [n, t] : types_) out.push_back(t.get());
    return out;
}

const TypeInfo& recordInfo(std::type_index type, const char* cppName) {
    const TypeInfo* t = Registry::get().find(type);
    if (!t) throw std::logic_error(std::string("record type not registered: ") + cppName);
    return *t;
}

// Unlike recordInfo, an unregistered type is no error here.
std::string recordTypeName(std::type_index type) {
    const TypeInfo* t = Registry::get().find(type);
    return t ? "record " + t->name : "record";
}

void callOperation(Component& c, std::string_view operation, const Json& arg, LoadContext& ctx) {
    const TypeInfo* t = c.typeInfo();
    const OperationInfo* op = t ? t->op(operation) : nullptr;
    if (!op) throw std::runtime_error("no operation " + std::string(operation) + " on " + std::string(c.typeName()));
    op->call(c, arg, ctx);
}

namespace {
// "position.x" gives "position" and "x"; an empty path gives one empty part, so parts[0] exists
// for callers. The parts are views into path and must not outlive its text.
std::vector<std::string_view> splitPath(std::string_view path) {
    std::vector<std::string_view> parts;
    while (true) {
        size_t dot = path.find('.');
        parts.push_back(path.substr(0, dot));
        if (dot == std::string_view::npos) break;
        path.remove_prefix(dot + 1);
    }
    return parts;
}
}  // namespace

bool printField(const Component& c, std::string_view dottedPath, std::string& out) {
    const TypeInfo* t = c.typeInfo();
    if (!t) return false;
    auto parts = splitPath(dottedPath);
    const FieldInfo* f = t->field(parts[0]);
    if (!f || !f->print) return false;
    // The first part chose the field; its printer gets the rest, so "position.x" passes on just
    // "x".
    return f->print(&c, PrintPath(parts).subspan(1), out);
}

// --- the engine's own types ----------------------------------------------------------------

ZAV_COMPONENT(Transform) {
    t.property("position", [](const Transform& x) { return x.position(); });
    t.property("localPosition", [](const Transform& x) { return x.localPosition(); });
    // Shown as Euler angles, not as the stored rotation's components.
    t.property("rotation", [](const Transform& x) { return x.rotation().eulerAngles(); });
    t.property("localRotation", [](const Transform& x) { return x.localRotation().eulerAngles(); });
    t.property("localScale", [](const Transform& x) { return x.localScale(); });
    t.property("forward", [](const Transform& x) { return x.forward(); });
    // Shown as the parent's scene object; a root gives an empty reference.
    t.property("parent", [](const Transform& x) { return Ref<SceneObject>(x.parent() ? &x.parent()->object() : nullptr); });
    t.property("childCount", [](const Transform& x) { return x.childCount(); });
}

}  // namespace zav
