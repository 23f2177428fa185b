/*
 * Converts field values between scene-file JSON, printed text and re-pointed copies, with the
 * conversion picked at compile time from the field's C++ type. The specialisations share one set
 * of static functions, so containers can recurse into the codec of their element type without
 * knowing what it is. A type that no specialisation matches falls to the primary template, which
 * looks up its TypeInfo and hands a bare address to the record functions. Bad input leaves load as
 * a FieldError, while print answers false for a path it cannot follow.
 */
#pragma once
// How each field type is read from a scene file, printed by the runner and
// re-pointed when a template is copied. One specialisation per kind of value.
#include <array>
#include <charconv>
#include <cstdint>
#include <limits>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeindex>
#include <unordered_map>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/core/Ref.h"
#include "engine/math/Color.h"
#include "engine/math/Curve.h"
#include "engine/math/Quat.h"
#include "engine/core/SceneObject.h"

namespace zav {

class SceneObject;
class Component;
struct TypeInfo;

// A field path below the field itself: "engineSettings.currentGear" -> {"currentGear"}.
using PrintPath = std::span<const std::string_view>;

// A value of the wrong type, a reference to no object, ...; `path` is the JSON path below the field.
class FieldError : public std::runtime_error {
public:
    explicit FieldError(const std::string& what, std::string subPath = {})
        : std::runtime_error(what), path(std::move(subPath)) {}
    // Built from the inside out: a value's codec throws with an empty path, and each enclosing
    // list rethrows with its own "/index" in front. A bad item 2 inside item 1 of a nested list
    // arrives as "/1/2".
    std::string path;
};

// What loading a value needs from its surroundings: finding objects by path.
class LoadContext {
public:
    virtual ~LoadContext() = default;
    // The object at a path from the scene root, or null.
    virtual SceneObject* resolve(std::string_view path) = 0;
    // The slot of a named layer, or -1: the loading project's layers (by default those of
    // the running project, see LayerMask.h).
    virtual int layerSlot(std::string_view name);
};

// Original -> copy, for copies of templates.
struct RefRemap {
    std::unordered_map<const void*, void*> map;
    // Unknown pointers come back unchanged, so a reference to something outside the copied
    // template keeps its target. The match is by raw address and the result is cast straight from
    // void*, so both sides of an entry must be addresses as seen through T.
    template <class T>
    T* find(T* p) const {
        auto it = map.find(p);
        return it == map.end() ? p : static_cast<T*>(it->second);
    }
};

const TypeInfo& recordInfo(std::type_index type, const char* cppName);
// "record NAME" once the record type is registered (plain "record" before).
std::string recordTypeName(std::type_index type);
std::string formatFloat(float v);
std::string formatDouble(double v);
std::string describeJsonType(const nlohmann::json& j);

namespace codec_detail {
// Never returns, so load functions can use it as a guard: the code after the check may rely on the
// JSON having the right type.
[[noreturn]] inline void wrong(const nlohmann::json& j, std::string_view expected) {
    throw FieldError("expected " + std::string(expected) + ", got " + describeJsonType(j));
}
inline bool leaf(PrintPath rest) { return rest.empty(); }
void loadFloats(const nlohmann::json& j, float* out, size_t n, std::string_view what);
bool printRecord(const TypeInfo& info, const void* owner, PrintPath rest, std::string& out);
// A component named as {"object": PATH, "component": TYPE}: that object's component of that
// registered type (or of a type based on it). Throws FieldError.
Component* loadComponentOf(const nlohmann::json& j, LoadContext& ctx);
void loadRecord(const TypeInfo& info, void* owner, const nlohmann::json& j, LoadContext& ctx);
void remapRecord(const TypeInfo& info, void* owner, const RefRemap& m);
}  // namespace codec_detail

// Enable is there for the partial specialisations below that cover whole families of types:
// enable_if removes those that do not fit T.
template <class T, class Enable = void>
struct Codec;

// Records: plain structs registered with ZAV_RECORD.
template <class T, class Enable>
struct Codec {
    static std::string typeName() { return recordTypeName(typeid(T)); }
    static void load(T& v, const nlohmann::json& j, LoadContext& ctx) {
        codec_detail::loadRecord(recordInfo(typeid(T), typeid(T).name()), &v, j, ctx);
    }
    static bool print(const T& v, PrintPath rest, std::string& out) {
        return codec_detail::printRecord(recordInfo(typeid(T), typeid(T).name()), &v, rest, out);
    }
    static void remap(T& v, const RefRemap& m) { codec_detail::remapRecord(recordInfo(typeid(T), typeid(T).name()), &v, m); }
};

template <>
struct Codec<bool> {
    static std::string typeName() { return "bool"; }
    static void load(bool& v, const nlohmann::json& j, LoadContext&) {
        // Checking first turns a mismatch into a FieldError, which the list codec catches to add
        // the position; the JSON library's own exception would pass it by. The numbers 0 and 1 are
        // refused too.
        if (!j.is_boolean()) codec_detail::wrong(j, "true or false");
        v = j.get<bool>();
    }
    static bool print(const bool& v, PrintPath rest, std::string& out) {
        // A plain value has nothing beneath it, so a longer path fails and leaves out untouched.
        if (!rest.empty()) return false;
        out = v ? "true" : "false";
        return true;
    }
    static void remap(bool&, const RefRemap&) {}
};

template <class T>
struct Codec<T, std::enable_if_t<std::is_integral_v<T> && !std::is_same_v<T, bool>>> {
    // The name does not give the width: unsigned types share "uint", and an int16_t is an "int"
    // like an int32_t.
    static std::string typeName() {
        if constexpr (std::is_same_v<T, int32_t>) return "int";
        else if constexpr (std::is_same_v<T, int64_t>) return "int64";
        else if constexpr (std::is_unsigned_v<T>) return "uint";
        else return "int";
    }
    static void load(T& v, const nlohmann::json& j, LoadContext&) {
        if (j.is_number_integer()) {
            // The JSON library parses non-negative integers as unsigned, so values above the
            // int64_t range are still compared exactly. For a uint8_t field, 300 exceeds 255 and
            // throws.
            if (j.is_number_unsigned()) {
                auto u = j.get<uint64_t>();
                if (u > static_cast<uint64_t>(std::numeric_limits<T>::max())) throw FieldError("integer out of range");
                v = static_cast<T>(u);
                return;
            }
            auto s = j.get<int64_t>();
            // For an unsigned T the minimum is 0, so -1 throws here. The s > 0 test protects the
            // cast to uint64_t: without it, -5 for an int field would become a huge number and be
            // rejected.
            if (s < static_cast<int64_t>(std::numeric_limits<T>::min()) ||
                (s > 0 && static_cast<uint64_t>(s) > static_cast<uint64_t>(std::numeric_limits<T>::max())))
                throw FieldError("integer out of range");
            v = static_cast<T>(s);
            return;
        }
        // A number written with a decimal point, even 3.0, is held as floating point and ends up
        // here.
        codec_detail::wrong(j, "an integer");
    }
    static bool print(const T& v, PrintPath rest, std::string& out) {
        if (!rest.empty()) return false;
        // Small types are promoted to int, so a uint8_t of 65 prints as "65" and not as a letter.
        out = std::to_string(v);
        return true;
    }
    static void remap(T&, const RefRemap&) {}
};

template <class T>
struct Codec<T, std::enable_if_t<std::is_floating_point_v<T>>> {
    static std::string typeName() { return "float"; }
    static void load(T& v, const nlohmann::json& j, LoadContext&) {
        // Integers pass this test as well, so 2 and 2.0 load alike.
        if (j.is_number()) {
            v = j.get<T>();
            return;
        }
        if (j.is_string()) {  // JSON has no infinity
            auto s = j.get<std::string>();
            if (s == "Infinity" || s == "inf") { v = std::numeric_limits<T>::infinity(); return; }
            if (s == "-Infinity" || s == "-inf") { v = -std::numeric_limits<T>::infinity(); return; }
        }
        // Strings other than the four spellings above arrive here too, so a quoted "1.5" is
        // refused.
        codec_detail::wrong(j, "a number");
    }
    static bool print(const T& v, PrintPath rest, std::string& out) {
        if (!rest.empty()) return false;
        if constexpr (std::is_same_v<T, float>) out = formatFloat(v);
        else out = formatDouble(v);
        return true;
    }
    static void remap(T&, const RefRemap&) {}
};

template <class T>
struct Codec<T, std::enable_if_t<std::is_enum_v<T>>> {
    static std::string typeName() { return "enum"; }
    static void load(T& v, const nlohmann::json& j, LoadContext&) {
        // Enums are handled by number in both directions; print gives the number back, not the
        // enumerator's name.
        if (!j.is_number_integer()) codec_detail::wrong(j, "an integer (enum value)");
        v = static_cast<T>(j.get<int>());
    }
    static bool print(const T& v, PrintPath rest, std::string& out) {
        if (!rest.empty()) return false;
        out = std::to_string(static_cast<int>(v));
        return true;
    }
    static void remap(T&, const RefRemap&) {}
};

template <>
struct Codec<std::string> {
    static std::string typeName() { return "text"; }
    static void load(std::string& v, const nlohmann::json& j, LoadContext&) {
        if (!j.is_string()) codec_detail::wrong(j, "a text");
        v = j.get<std::string>();
    }
    static bool print(const std::string& v, PrintPath rest, std::string& out) {
        if (!rest.empty()) return false;
        out = v;
        return true;
    }
    static void remap(std::string&, const RefRemap&) {}
};

template <>
struct Codec<Vec2> {
    static std::string typeName() { return "vector2"; }
    // Writes through the address of x, so this depends on the components being consecutive floats
    // in x, y order. The Vec3 and Quat codecs lean on the same layout.
    static void load(Vec2& v, const nlohmann::json& j, LoadContext&) { codec_detail::loadFloats(j, &v.x, 2, "an array of 2 numbers"); }
    static bool print(const Vec2& v, PrintPath rest, std::string& out);
    static void remap(Vec2&, const RefRemap&) {}
};

template <>
struct Codec<Vec3> {
    static std::string typeName() { return "vector3"; }
    static void load(Vec3& v, const nlohmann::json& j, LoadContext&) { codec_detail::loadFloats(j, &v.x, 3, "an array of 3 numbers"); }
    static bool print(const Vec3& v, PrintPath rest, std::string& out);
    static void remap(Vec3&, const RefRemap&) {}
};

// Rotations are written as Euler angles in degrees.
template <>
struct Codec<Quat> {
    static std::string typeName() { return "rotation"; }
    static void load(Quat& v, const nlohmann::json& j, LoadContext&) {
        // The angles go into a local first, so v keeps its old rotation if loadFloats throws.
        Vec3 e;
        codec_detail::loadFloats(j, &e.x, 3, "an array of 3 angles in degrees");
        v = Quat::euler(e);
    }
    // Angles are worked out again from the quaternion, so they may differ from those in the file
    // while meaning the same rotation. The rest of the path applies to these angles, not to the
    // quaternion's own components.
    static bool print(const Quat& v, PrintPath rest, std::string& out) { return Codec<Vec3>::print(v.eulerAngles(), rest, out); }
    static void remap(Quat&, const RefRemap&) {}
};

// Colours: [r, g, b] or [r, g, b, a], channels 0..1, or "#RRGGBB" / "#RRGGBBAA".
template <>
struct Codec<Color> {
    static std::string typeName() { return "colour"; }
    static void load(Color& v, const nlohmann::json& j, LoadContext&);
    static bool print(const Color& v, PrintPath rest, std::string& out);
    static void remap(Color&, const RefRemap&) {}
};

// Curves: [[time, value], ...] (linear between keys) or [{"time","value","in","out"}, ...].
template <>
struct Codec<Curve> {
    static std::string typeName() { return "curve"; }
    static void load(Curve& v, const nlohmann::json& j, LoadContext&);
    static bool print(const Curve& v, PrintPath rest, std::string& out);
    static void remap(Curve&, const RefRemap&) {}
};

template <class T>
struct Codec<std::vector<T>> {
    static std::string typeName() { return "list of " + Codec<T>::typeName(); }
    static void load(std::vector<T>& v, const nlohmann::json& j, LoadContext& ctx) {
        if (!j.is_array()) codec_detail::wrong(j, "an array");
        // Clearing before resizing gives default-constructed elements, so nothing of the former
        // list shows through where an element's JSON sets only part of it. If an element throws,
        // the list keeps its full size, with later elements still at their defaults.
        v.clear();
        v.resize(j.size());
        for (size_t i = 0; i < j.size(); ++i) {
            try {
                Codec<T>::load(v[i], j[i], ctx);
            } catch (FieldError& e) {
                throw FieldError(e.what(), "/" + std::to_string(i) + e.path);
            }
        }
    }
    static bool print(const std::vector<T>& v, PrintPath rest, std::string& out) {
        if (rest.empty()) {
            out = "[";
            for (size_t i = 0; i < v.size(); ++i) {
                std::string item;
                // The empty path asks for the whole element, whatever its type.
                Codec<T>::print(v[i], {}, item);
                if (i) out += ", ";
                out += item;
            }
            out += "]";
            return true;
        }
        // Tested before the index is parsed, and valid only as the last step: for three items
        // {"count"} gives "3", while {"count", "x"} fails.
        if (rest[0] == "length" || rest[0] == "count") {
            if (rest.size() != 1) return false;
            out = std::to_string(v.size());
            return true;
        }
        size_t idx = 0;
        auto r = std::from_chars(rest[0].data(), rest[0].data() + rest[0].size(), idx);
        // The whole step must be a number within the list. "12a" stops parsing at the letter, "-1"
        // does not parse as an unsigned value, and an index equal to the size is one too far.
        if (r.ec != std::errc{} || r.ptr != rest[0].data() + rest[0].size() || idx >= v.size()) return false;
        // Drops the index just used: {"2", "x"} prints "x" of the element at index 2.
        return Codec<T>::print(v[idx], rest.subspan(1), out);
    }
    static void remap(std::vector<T>& v, const RefRemap& m) {
        // Elements may hold references themselves, directly or inside records, so the walk goes
        // down into each one.
        for (auto& x : v) Codec<T>::remap(x, m);
    }
};

template <class T, size_t N>
struct Codec<std::array<T, N>> {
    static std::string typeName() { return std::to_string(N) + " of " + Codec<T>::typeName(); }
    static void load(std::array<T, N>& v, const nlohmann::json& j, LoadContext& ctx) {
        // The length must match exactly, since a fixed array can neither grow nor mark elements as
        // absent.
        if (!j.is_array() || j.size() != N) codec_detail::wrong(j, "an array of " + std::to_string(N));
        for (size_t i = 0; i < N; ++i) Codec<T>::load(v[i], j[i], ctx);
    }
    static bool print(const std::array<T, N>& v, PrintPath rest, std::string& out) {
        // Copying into a vector lets arrays share the list's output format, "count" step and index
        // checks.
        std::vector<T> tmp(v.begin(), v.end());
        return Codec<std::vector<T>>::print(tmp, rest, out);
    }
    static void remap(std::array<T, N>& v, const RefRemap& m) {
        for (auto& x : v) Codec<T>::remap(x, m);
    }
};

// References: the object's path from the scene root; for a component type, the
// component of that type on that object. null: empty.
template <class T>
struct Codec<Ref<T>> {
    static std::string typeName() {
        if constexpr (std::is_same_v<T, SceneObject>) return "object";
        else return "reference";
    }
    static void load(Ref<T>& v, const nlohmann::json& j, LoadContext& ctx) {
        if (j.is_null()) {
            v.reset();
            return;
        }
        // The object form exists only for component references; for a plain object reference it
        // falls through to the string check and is refused.
        if constexpr (!std::is_same_v<T, SceneObject>) {
            if (j.is_object()) {
                Component* c = codec_detail::loadComponentOf(j, ctx);
                // The component was found by the type named in the JSON, which need not fit the
                // field, so the cast checks it against T. It also yields null for a null
                // component.
                T* t = dynamic_cast<T*>(c);
                if (!t) throw FieldError("the " + j["component"].get<std::string>() + " of \"" + j["object"].get<std::string>() +
                                         "\" is not a component of the field's type");
                v = Ref<T>(t);
                return;
            }
            if (!j.is_string()) codec_detail::wrong(j, "an object path, {\"object\": PATH, \"component\": TYPE} or null");
        }
        if (!j.is_string()) codec_detail::wrong(j, "an object path or null");
        auto path = j.get<std::string>();
        SceneObject* o = ctx.resolve(path);
        // An unknown path is an error and not an empty reference, so a misspelt path cannot pass
        // for a deliberate null.
        if (!o) throw FieldError("no object at path \"" + path + "\"");
        if constexpr (std::is_same_v<T, SceneObject>) {
            v = Ref<T>(o);
        } else {
            T* c = o->template getComponent<T>();
            if (!c) throw FieldError("object \"" + path + "\" has no component of the field's type");
            v = Ref<T>(c);
        }
    }
    static bool print(const Ref<T>& v, PrintPath rest, std::string& out) {
        if (!rest.empty()) return false;
        T* p = v.get();
        if (!p) {
            out = "none";
            return true;
        }
        // Component references print only their object's path, so two components on one object
        // look the same.
        if constexpr (std::is_same_v<T, SceneObject>) out = p->path();
        else out = p->object().path();
        return true;
    }
    static void remap(Ref<T>& v, const RefRemap& m) {
        // Empty references stay empty, and targets outside the copy are written back unchanged
        // because find returns the pointer it was given.
        if (T* p = v.get()) v = Ref<T>(m.find(p));
    }
};

}  // namespace zav
