#pragma once
// The component registry: every component type and record type by name, with
// its authored fields (type and default), its read-only state and the
// operations that a scene can bind. It serves the scene loader, scene-event
// and click bindings, timed calls by name, copies of templates, `zav types`
// and the runner's `call` and `print`.
//
// A type is registered by one block next to its class:
//
//   ZAV_COMPONENT(ManagerCoin) {
//       t.field("carteira", &ManagerCoin::carteira);
//       t.field("coinUI", &ManagerCoin::coinUI);
//       t.op("AdicionarZavAzer", &ManagerCoin::AdicionarZavAzer);
//   }
//   ZAV_RECORD(SaveData) { t.field("carteira", &SaveData::carteira); }
#include <functional>
#include <map>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <typeindex>
#include <cstdint>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/core/Codec.h"
#include "engine/core/Component.h"

namespace zav {

using Json = nlohmann::json;

struct FieldInfo {
    std::string name;
    std::string typeName;
    // Fills typeName once every type is registered (a record's kind names the record).
    std::string (*describeType)() = nullptr;
    std::string defaultText;
    bool authored = true;  // false: run-time state, readable by `print` only
    // `owner` is the component or record the field belongs to.
    std::function<void(void* owner, const Json&, LoadContext&)> load;
    std::function<bool(const void* owner, PrintPath rest, std::string& out)> print;
    std::function<void(void* owner, const RefRemap&)> remap;
    // Fills defaultText once every type is registered (a default may print a record).
    std::function<std::string()> computeDefault;
};

struct OperationInfo {
    std::string name;
    std::string argType;  // empty: no argument
    std::string (*describeArg)() = nullptr;  // fills argType, as FieldInfo::describeType
    std::function<void(Component&, const Json& arg, LoadContext&)> call;
    // Reads a plain argument (a number, a flag, a text, a word) without calling, so that a
    // click list with a wrong argument is refused when the scene loads; empty for other kinds.
    std::function<void(const Json& arg, LoadContext&)> checkArg;
};

struct TypeInfo {
    std::string name;
    std::string baseName;
    const TypeInfo* base = nullptr;  // the registered base type, if any
    uint16_t id = 0;                 // dense, from 1: what a component keeps to find its type again
    bool isRecord = false;
    uint8_t hooks = Component::kAllHooks;  // the per-frame hooks the type overrides
    uint16_t hookTable = 0;                // how the frame loop calls them (Component.h)
    std::type_index type = typeid(void);
    std::function<std::unique_ptr<Component>()> create;
    std::function<std::unique_ptr<Component>(const Component&)> copy;  // null: not copyable
    std::vector<FieldInfo> fields;
    std::vector<OperationInfo> ops;

    // By name: the type's own (its base's included), then, for a component type, the common ones.
    const FieldInfo* field(std::string_view n) const;
    const OperationInfo* op(std::string_view n) const;
};

class Registry {
public:
    static Registry& get();
    const TypeInfo* find(std::string_view name);
    const TypeInfo* find(std::type_index type);
    // By the dense id of a registered type (null for 0 or an unknown id).
    const TypeInfo* byId(uint16_t id) {
        finalize();
        return id < byId_.size() ? byId_[id] : nullptr;
    }
    // Every type, sorted by name.
    std::vector<const TypeInfo*> all();
    // What every component has whatever its type (`enabled`): TypeInfo::field and TypeInfo::op
    // of a component type find these after the type's own, but the type's lists leave them out.
    static const std::vector<FieldInfo>& commonFields();
    static const std::vector<OperationInfo>& commonOperations();

    using Builder = std::function<void(TypeInfo&)>;
    static bool add(std::string name, Builder builder);

private:
    void finalize();
    void build(const std::string& name);
    std::map<std::string, Builder, std::less<>> pending_;
    std::map<std::string, std::unique_ptr<TypeInfo>, std::less<>> types_;
    std::map<std::type_index, TypeInfo*> byType_;
    std::vector<TypeInfo*> byId_{nullptr};
    bool finalized_ = false;
};

// Filled in by the registration blocks.
template <class T>
class TypeBuilder {
public:
    TypeBuilder(TypeInfo& info, std::shared_ptr<const T> defaults) : info_(info), defaults_(std::move(defaults)) {}

    // Inherits the fields and operations of a registered base type.
    void base(std::string_view baseName) { info_.baseName = baseName; }

    template <class V>
    void field(std::string name, V T::*member) {
        addField<V>(std::move(name), member, true);
    }
    // Run-time state: listed and printable, not loadable from a scene.
    template <class V>
    void state(std::string name, V T::*member) {
        addField<V>(std::move(name), member, false);
    }
    // A computed, read-only value.
    template <class F>
    void property(std::string name, F getter) {
        using V = std::decay_t<decltype(getter(std::declval<const T&>()))>;
        FieldInfo f;
        f.name = std::move(name);
        f.describeType = &Codec<V>::typeName;
        f.authored = false;
        f.print = [getter](const void* o, PrintPath rest, std::string& out) {
            V v = getter(*static_cast<const T*>(o));
            return Codec<V>::print(v, rest, out);
        };
        info_.fields.push_back(std::move(f));
    }

    // An operation a scene can bind: void(), or void(Arg) with Arg loadable from JSON.
    template <class R>
    void op(std::string name, R (T::*method)()) {
        OperationInfo o;
        o.name = std::move(name);
        o.call = [method](Component& c, const Json&, LoadContext&) { (static_cast<T&>(c).*method)(); };
        info_.ops.push_back(std::move(o));
    }
    template <class R, class A>
    void op(std::string name, R (T::*method)(A)) {
        using Arg = std::decay_t<A>;
        OperationInfo o;
        o.name = std::move(name);
        o.describeArg = &Codec<Arg>::typeName;
        o.call = [method](Component& c, const Json& arg, LoadContext& ctx) {
            Arg a{};
            if (!arg.is_null()) Codec<Arg>::load(a, arg, ctx);
            (static_cast<T&>(c).*method)(a);
        };
        o.checkArg = argChecker<Arg>();
        info_.ops.push_back(std::move(o));
    }
    // An operation given as a callable taking (T&) or (T&, Arg).
    template <class Arg, class F>
    void opWith(std::string name, F fn) {
        OperationInfo o;
        o.name = std::move(name);
        if constexpr (std::is_void_v<Arg>) {
            o.call = [fn](Component& c, const Json&, LoadContext&) { fn(static_cast<T&>(c)); };
        } else {
            o.describeArg = &Codec<Arg>::typeName;
            o.call = [fn](Component& c, const Json& arg, LoadContext& ctx) {
                Arg a{};
                if (!arg.is_null()) Codec<Arg>::load(a, arg, ctx);
                fn(static_cast<T&>(c), a);
            };
            o.checkArg = argChecker<Arg>();
        }
        info_.ops.push_back(std::move(o));
    }

private:
    // Only plain kinds: reading a reference would leave a pending look-up aimed at a temporary.
    template <class Arg>
    static std::function<void(const Json&, LoadContext&)> argChecker() {
        if constexpr (std::is_arithmetic_v<Arg> || std::is_enum_v<Arg> || std::is_same_v<Arg, std::string>)
            return [](const Json& arg, LoadContext& ctx) {
                Arg a{};
                Codec<Arg>::load(a, arg, ctx);
            };
        else return {};
    }
    template <class V>
    void addField(std::string name, V T::*member, bool authored) {
        FieldInfo f;
        f.name = std::move(name);
        f.describeType = &Codec<V>::typeName;
        f.authored = authored;
        if (defaults_)
            f.computeDefault = [d = defaults_, member] {
                std::string text;
                return Codec<V>::print(d.get()->*member, {}, text) ? text : std::string();
            };
        if (authored)
            f.load = [member](void* o, const Json& j, LoadContext& ctx) {
                Codec<V>::load(static_cast<T*>(o)->*member, j, ctx);
                written(*static_cast<T*>(o));
            };
        f.print = [member](const void* o, PrintPath rest, std::string& out) {
            return Codec<V>::print(static_cast<const T*>(o)->*member, rest, out);
        };
        f.remap = [member](void* o, const RefRemap& m) {
            Codec<V>::remap(static_cast<T*>(o)->*member, m);
            written(*static_cast<T*>(o));
        };
        info_.fields.push_back(std::move(f));
    }
    // A type with fieldsChanged() hears of every write the registry makes to its fields (a
    // scene load, a script's `set`, references remapped in a copy), as its setters tell it.
    static void written(T& owner) {
        if constexpr (requires { owner.fieldsChanged(); }) owner.fieldsChanged();
    }
    TypeInfo& info_;
    std::shared_ptr<const T> defaults_;
};

namespace detail {
template <class T>
bool registerComponent(const char* name, void (*fill)(TypeBuilder<T>&)) {
    return Registry::add(name, [fill, name](TypeInfo& info) {
        info.name = name;
        info.type = typeid(T);
        info.hooks = hookMaskOf<T>();
        info.hookTable = hookTableOf<T>();
        info.create = [] { return std::unique_ptr<Component>(new T()); };
        if constexpr (std::is_copy_constructible_v<T>)
            info.copy = [](const Component& c) { return std::unique_ptr<Component>(new T(static_cast<const T&>(c))); };
        TypeBuilder<T> b(info, std::make_shared<const T>());
        fill(b);
    });
}
template <class T>
bool registerRecord(const char* name, void (*fill)(TypeBuilder<T>&)) {
    return Registry::add(name, [fill, name](TypeInfo& info) {
        info.name = name;
        info.type = typeid(T);
        info.isRecord = true;
        TypeBuilder<T> b(info, std::make_shared<const T>());
        fill(b);
    });
}
}  // namespace detail

// Looks up a record's fields at run time (for Codec of records).
const TypeInfo& recordInfo(std::type_index type, const char* cppName);

// Runs a registered operation on a component by name; throws std::runtime_error when unknown.
void callOperation(Component& c, std::string_view operation, const Json& arg, LoadContext& ctx);
// Prints a registered field (dotted path into records and lists); false when there is no such field.
bool printField(const Component& c, std::string_view dottedPath, std::string& out);

}  // namespace zav

#define ZAV_REG_CAT2(a, b) a##b
#define ZAV_REG_CAT(a, b) ZAV_REG_CAT2(a, b)

#define ZAV_COMPONENT_NAMED(Type, Name)                                                                    \
    static void ZAV_REG_CAT(zavFill_, Type)(::zav::TypeBuilder<Type> & t);                                 \
    [[maybe_unused]] static const bool ZAV_REG_CAT(zavRegistered_, Type) =                                 \
        ::zav::detail::registerComponent<Type>(Name, &ZAV_REG_CAT(zavFill_, Type));                        \
    static void ZAV_REG_CAT(zavFill_, Type)([[maybe_unused]] ::zav::TypeBuilder<Type> & t)

#define ZAV_COMPONENT(Type) ZAV_COMPONENT_NAMED(Type, #Type)

#define ZAV_RECORD(Type)                                                                                   \
    static void ZAV_REG_CAT(zavFill_, Type)(::zav::TypeBuilder<Type> & t);                                 \
    [[maybe_unused]] static const bool ZAV_REG_CAT(zavRegistered_, Type) =                                 \
        ::zav::detail::registerRecord<Type>(#Type, &ZAV_REG_CAT(zavFill_, Type));                          \
    static void ZAV_REG_CAT(zavFill_, Type)([[maybe_unused]] ::zav::TypeBuilder<Type> & t)
