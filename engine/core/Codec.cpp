/*
 * Turns JSON into engine values and engine values into text. Loaders throw FieldError with the
 * path of the bad part, and each enclosing level puts its own step in front, so the path is
 * complete at the outermost one. Printers use up one path step per level and return false when the
 * rest names nothing they have. Records have no code of their own here: they go through the field
 * callbacks in TypeInfo, any of which may be absent.
 */
#include "engine/core/Codec.h"

// The value codecs that are not templates: numbers as text, records, vectors, colours, curves.
#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>

#include "engine/core/Registry.h"

namespace zav {

// --- codecs --------------------------------------------------------------------------------

std::string formatFloat(float v) {
    if (std::isnan(v)) return "NaN";
    if (std::isinf(v)) return v > 0 ? "Infinity" : "-Infinity";
    // This also catches negative zero, which equals 0 and would otherwise print as "-0".
    if (v == 0.0f) return "0";
    char buf[32];
    // Without a precision, to_chars gives the shortest text that reads back as the same float,
    // whatever the locale. It fits the buffer with room to spare, so the error code is not looked
    // at.
    auto r = std::to_chars(buf, buf + sizeof buf, v);
    return std::string(buf, r.ptr);
}

std::string formatDouble(double v) {
    if (std::isnan(v)) return "NaN";
    if (std::isinf(v)) return v > 0 ? "Infinity" : "-Infinity";
    if (v == 0.0) return "0";
    char buf[32];
    // The shortest text depends on the type, so floats must not come through here: 0.1f widened to
    // double would print as 0.10000000149011612. The longest results have 24 characters, such as
    // -2.2250738585072014e-308.
    auto r = std::to_chars(buf, buf + sizeof buf, v);
    return std::string(buf, r.ptr);
}

Component* codec_detail::loadComponentOf(const nlohmann::json& j, LoadContext& ctx) {
    // Stray keys are refused first, so a misspelt "object" is reported by its own name and not as
    // a missing key. The JSON must be an object already, since key() throws on other iterators.
    for (auto it = j.begin(); it != j.end(); ++it)
        if (it.key() != "object" && it.key() != "component")
            throw FieldError("unknown key (a component is named by \"object\" and \"component\")", "/" + it.key());
    auto object = j.find("object");
    if (object == j.end()) throw FieldError("\"object\" is missing: the path of the object that has the component");
    if (!object->is_string()) throw FieldError("expected an object path, got " + describeJsonType(*object), "/object");
    auto component = j.find("component");
    if (component == j.end()) throw FieldError("\"component\" is missing: the registered type of the component");
    if (!component->is_string()) throw FieldError("expected a component type, got " + describeJsonType(*component), "/component");
    std::string path = object->get<std::string>(), type = component->get<std::string>();
    // Transform is accepted without a registry lookup and leaves info null. Records are in the
    // registry too but cannot sit on an object, so they get the same error as an unknown type.
    const TypeInfo* info = type == "Transform" ? nullptr : Registry::get().find(type);
    if (type != "Transform" && (!info || info->isRecord)) throw FieldError("unknown component type \"" + type + "\"", "/component");
    SceneObject* o = ctx.resolve(path);
    if (!o) throw FieldError("no object at path \"" + path + "\"", "/object");
    Component* c = o->getComponent(type);
    if (!c) throw FieldError("object \"" + path + "\" has no " + type, "/component");
    return c;
}

// Worded to follow "got" in an error message. Numbers and texts show their value, texts in quotes
// as dump() writes them, while an array gives just its size.
std::string describeJsonType(const nlohmann::json& j) {
    switch (j.type()) {
        case nlohmann::json::value_t::null: return "null";
        case nlohmann::json::value_t::boolean: return "a boolean";
        case nlohmann::json::value_t::number_integer:
        case nlohmann::json::value_t::number_unsigned: return "the integer " + j.dump();
        case nlohmann::json::value_t::number_float: return "the number " + j.dump();
        case nlohmann::json::value_t::string: return "the text " + j.dump();
        case nlohmann::json::value_t::array: return "an array of " + std::to_string(j.size());
        case nlohmann::json::value_t::object: return "an object";
        default: return "an unknown value";
    }
}

namespace codec_detail {

// When an element is bad, those before it are already written to out. The colour and curve loaders
// therefore read into a local array and copy from it only on success.
void loadFloats(const nlohmann::json& j, float* out, size_t n, std::string_view what) {
    if (!j.is_array() || j.size() != n) wrong(j, what);
    for (size_t i = 0; i < n; ++i) {
        if (!j[i].is_number()) throw FieldError("expected a number, got " + describeJsonType(j[i]), "/" + std::to_string(i));
        out[i] = j[i].get<float>();
    }
}

void loadRecord(const TypeInfo& info, void* owner, const nlohmann::json& j, LoadContext& ctx) {
    if (!j.is_object()) wrong(j, "an object (" + info.name + ")");
    // The loop goes over the JSON, not over the type's fields, so a field that is not mentioned
    // keeps the value the owner had. If a later field fails, the earlier ones stay loaded.
    for (auto it = j.begin(); it != j.end(); ++it) {
        // A name that is registered without a loader is refused like an unknown one.
        const FieldInfo* f = info.field(it.key());
        if (!f || !f->load) throw FieldError("unknown field \"" + it.key() + "\" of " + info.name, "/" + it.key());
        try {
            f->load(owner, it.value(), ctx);
        } catch (FieldError& e) {
            // A bad second number in a field "tint" arrives with the path "/1" and leaves with
            // "/tint/1".
            throw FieldError(e.what(), "/" + it.key() + e.path);
        }
    }
}

bool printRecord(const TypeInfo& info, const void* owner, PrintPath rest, std::string& out) {
    if (rest.empty()) {
        out = "{";
        bool first = true;
        for (auto& f : info.fields) {
            std::string v;
            // A field that cannot print is left out along with its separator, which is why a flag
            // and not an index decides about the comma.
            if (!f.print || !f.print(owner, {}, v)) continue;
            if (!first) out += ", ";
            first = false;
            out += f.name + ": " + v;
        }
        out += "}";
        return true;
    }
    const FieldInfo* f = info.field(rest[0]);
    // This level uses the first step and hands on the rest: for the path clip, length it picks the
    // field clip and asks it for length.
    return f && f->print && f->print(owner, rest.subspan(1), out);
}

void remapRecord(const TypeInfo& info, void* owner, const RefRemap& m) {
    for (auto& f : info.fields)
        if (f.remap) f.remap(owner, m);
}

}  // namespace codec_detail

bool Codec<Vec2>::print(const Vec2& v, PrintPath rest, std::string& out) {
    if (rest.size() == 1 && (rest[0] == "x" || rest[0] == "y")) {
        out = formatFloat(rest[0] == "x" ? v.x : v.y);
        return true;
    }
    if (!rest.empty()) return false;
    out = "(" + formatFloat(v.x) + ", " + formatFloat(v.y) + ")";
    return true;
}

bool Codec<Vec3>::print(const Vec3& v, PrintPath rest, std::string& out) {
    // The letters x, y and z are consecutive, so the difference is the component's index: 'z' -
    // 'x' is 2.
    if (rest.size() == 1 && rest[0].size() == 1 && rest[0][0] >= 'x' && rest[0][0] <= 'z') {
        out = formatFloat(v[rest[0][0] - 'x']);
        return true;
    }
    // A computed value that can be asked for by path but is not part of the full text.
    if (rest.size() == 1 && rest[0] == "magnitude") {
        out = formatFloat(v.magnitude());
        return true;
    }
    if (!rest.empty()) return false;
    out = "(" + formatFloat(v.x) + ", " + formatFloat(v.y) + ", " + formatFloat(v.z) + ")";
    return true;
}

void Codec<Color>::load(Color& v, const nlohmann::json& j, LoadContext&) {
    if (j.is_string()) {
        std::string s = j.get<std::string>();
        unsigned r = 0, g = 0, b = 0, a = 255;
        int n = 0;
        // The digits are checked beforehand because %2x alone also accepts leading spaces and
        // signs, so a text like "#+1+2+3" would be read as a colour.
        const bool hex = (s.size() == 7 || s.size() == 9) && s[0] == '#' &&
                         std::all_of(s.begin() + 1, s.end(), [](char c) { return std::isxdigit(static_cast<unsigned char>(c)) != 0; });
        if (hex && s.size() == 7) n = std::sscanf(s.c_str() + 1, "%2x%2x%2x", &r, &g, &b);
        else if (hex) n = std::sscanf(s.c_str() + 1, "%2x%2x%2x%2x", &r, &g, &b, &a);
        // Text that failed the check leaves n at 0 and ends here; text that passed fills three or
        // four values.
        if (n < 3) throw FieldError("expected a colour \"#RRGGBB\" or [r, g, b(, a)], got " + describeJsonType(j));
        // For example, "#FF8000" becomes (1, 0.502, 0, 1), as alpha stays at 255 when it is not
        // given.
        v = Color(r / 255.0f, g / 255.0f, b / 255.0f, a / 255.0f);
        return;
    }
    if (!j.is_array() || (j.size() != 3 && j.size() != 4)) codec_detail::wrong(j, "a colour [r, g, b] or [r, g, b, a]");
    // With three numbers the fourth stays 1, an opaque colour. The numbers are used as given, with
    // no limit to 0..1.
    float c[4] = {1, 1, 1, 1};
    codec_detail::loadFloats(j, c, j.size(), "a colour");
    v = Color(c[0], c[1], c[2], c[3]);
}

bool Codec<Color>::print(const Color& v, PrintPath rest, std::string& out) {
    if (!rest.empty()) return false;
    out = "(" + formatFloat(v.r) + ", " + formatFloat(v.g) + ", " + formatFloat(v.b) + ", " + formatFloat(v.a) + ")";
    return true;
}

void Codec<Curve>::load(Curve& v, const nlohmann::json& j, LoadContext&) {
    if (!j.is_array()) codec_detail::wrong(j, "a curve (an array of keys)");
    // The old keys go first, so after an error the curve holds just the new keys read before the
    // bad one.
    v.keys.clear();
    bool allPairs = true;
    // A single object key switches off the straight-line tangents for the whole curve, and its
    // pairs then keep the tangents a new Keyframe has.
    for (auto& k : j) allPairs = allPairs && k.is_array();
    for (size_t i = 0; i < j.size(); ++i) {
        const auto& k = j[i];
        Keyframe key;
        if (k.is_array()) {
            float tv[2];
            try {
                codec_detail::loadFloats(k, tv, 2, "a key [time, value]");
            } catch (FieldError& e) {
                // The index of the key goes in front: a bad value in the fourth key gives "/3/1".
                throw FieldError(e.what(), "/" + std::to_string(i) + e.path);
            }
            key.time = tv[0];
            key.value = tv[1];
        } else if (k.is_object()) {
            for (auto& [name, value] : k.items())
                if (name != "time" && name != "value" && name != "in" && name != "out")
                    throw FieldError("unknown key \"" + name + "\" in a curve key (it has \"time\", \"value\", \"in\" and \"out\")",
                                     "/" + std::to_string(i));
            auto num = [&](const char* name, float def) {
                // The presence test has to come first, because indexing a const JSON object by a
                // key it lacks is undefined.
                if (!k.contains(name)) return def;
                if (!k[name].is_number()) throw FieldError(std::string("expected a number for ") + name, "/" + std::to_string(i));
                return k[name].get<float>();
            };
            key.time = num("time", 0);
            key.value = num("value", 0);
            key.inTangent = num("in", 0);
            key.outTangent = num("out", 0);
        } else {
            throw FieldError("expected a key [time, value] or {\"time\", \"value\", \"in\", \"out\"}", "/" + std::to_string(i));
        }
        // Equal times are allowed, so two keys at one time can make a jump in value.
        if (!v.keys.empty() && key.time < v.keys.back().time)
            throw FieldError("curve keys must be in time order", "/" + std::to_string(i));
        v.keys.push_back(key);
    }
    // Plain [time, value] pairs are joined by straight lines.
    if (allPairs)
        for (size_t i = 0; i + 1 < v.keys.size(); ++i) {
            // Each segment sets the tangent leaving its first key and the one arriving at its
            // second. Keys (0, 0), (2, 1) and (3, 5) give slopes 0.5 and 4, so the middle key
            // arrives at 0.5 and leaves at 4. Two keys at the same time get slope 0 instead of a
            // division by zero.
            float dt = v.keys[i + 1].time - v.keys[i].time;
            float slope = dt > 0 ? (v.keys[i + 1].value - v.keys[i].value) / dt : 0.0f;
            v.keys[i].outTangent = slope;
            v.keys[i + 1].inTangent = slope;
        }
}

bool Codec<Curve>::print(const Curve& v, PrintPath rest, std::string& out) {
    if (!rest.empty()) return false;
    out = "[";
    for (size_t i = 0; i < v.keys.size(); ++i) {
        if (i) out += ", ";
        // Tangents are not printed, so curves that differ only in them give the same text.
        out += "(" + formatFloat(v.keys[i].time) + ", " + formatFloat(v.keys[i].value) + ")";
    }
    out += "]";
    return true;
}

}  // namespace zav
