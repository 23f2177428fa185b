/*
 * Holds the table of layer names and uses it to turn masks into text and back. Loading maps each
 * array entry to a slot through the load context and sets that bit; printing walks the slots
 * upward and writes their names. The table is shared state that setLayerNames replaces as a whole,
 * so the same bits can print differently afterwards.
 */
#include "engine/core/LayerMask.h"

namespace zav {

namespace {

// Main thread only, like the scene manager that sets them.
std::array<std::string, LayerMask::kSlots>& layerNames() {
    static std::array<std::string, LayerMask::kSlots> names{"Default"};
    return names;
}

}  // namespace

void setLayerNames(const std::array<std::string, LayerMask::kSlots>& names) {
    layerNames() = names;
}

std::string_view layerNameOf(int slot) {
    if (slot < 0 || slot >= LayerMask::kSlots) return {};
    return layerNames()[static_cast<size_t>(slot)];
}

int layerSlotOf(std::string_view name) {
    // Unnamed slots hold empty strings, so without this check an empty name would match the first
    // of them.
    if (name.empty()) return -1;
    const auto& names = layerNames();
    for (int i = 0; i < LayerMask::kSlots; ++i)
        if (names[static_cast<size_t>(i)] == name) return i;
    return -1;
}

int LoadContext::layerSlot(std::string_view name) { return layerSlotOf(name); }

void Codec<LayerMask>::load(LayerMask& v, const nlohmann::json& j, LoadContext& ctx) {
    if (j.is_string()) {
        const std::string& word = j.get_ref<const std::string&>();
        if (word == "Everything") { v = LayerMask::everything(); return; }
        if (word == "Nothing") { v = LayerMask::nothing(); return; }
        throw FieldError("expected an array of layer names, \"Everything\" or \"Nothing\", got the text " + j.dump() +
                         " (a single layer is written [" + j.dump() + "])");
    }
    if (!j.is_array()) codec_detail::wrong(j, "an array of layer names, \"Everything\" or \"Nothing\"");
    // Filled aside and assigned at the end, so a bad entry throws with v unchanged.
    LayerMask mask;
    for (size_t i = 0; i < j.size(); ++i) {
        const nlohmann::json& e = j[i];
        std::string at = "/" + std::to_string(i);
        if (!e.is_string()) throw FieldError("expected a layer name, got " + describeJsonType(e), at);
        int slot = ctx.layerSlot(e.get_ref<const std::string&>());
        if (slot < 0) throw FieldError("no layer named " + e.dump() + " in the project", at);
        // Slots 0 and 3 give 1 | 8 = 9; a repeated name sets the same bit again. The unsigned 1
        // lets slot 31 reach the top bit.
        mask.bits |= 1u << slot;
    }
    v = mask;
}

bool Codec<LayerMask>::print(const LayerMask& v, PrintPath rest, std::string& out) {
    // A mask has no inner parts to print.
    if (!rest.empty()) return false;
    if (v == LayerMask::everything()) {
        out = "Everything";
        return true;
    }
    out = "[";
    bool first = true;
    for (int i = 0; i < LayerMask::kSlots; ++i) {
        if (!v.contains(i)) continue;
        if (!first) out += ", ";
        first = false;
        std::string_view name = layerNameOf(i);
        out += name.empty() ? std::to_string(i) : std::string(name);
    }
    out += "]";
    return true;
}

}  // namespace zav
