#pragma once
// A set of layers, for fields that say which layers something looks at (a sweep that
// looks for walls, say): bit n is layer slot n of the project.
//
// Scene files name the layers, so a mask reads the same whatever slot a layer sits in:
//
//   "wallLayer": ["Wall"]                 the layers named, by the project's layer names
//   "wallLayer": []                       no layer (also "Nothing")
//   "wallLayer": "Everything"             every slot, named or not
//
// A name the project does not have refuses the scene ("no layer named \"Wal\" in the
// project", at the field's entry). Printed the same way: `[Wall, Default]` in slot order,
// `Everything` for all 32 bits; a slot without a name prints as its number.
#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "engine/core/Codec.h"

namespace zav {

struct LayerMask {
    static constexpr int kSlots = 32;
    uint32_t bits = 0;

    static constexpr LayerMask everything() { return {0xFFFFFFFFu}; }
    static constexpr LayerMask nothing() { return {0}; }
    static constexpr LayerMask ofSlot(int slot) { return {slot >= 0 && slot < kSlots ? 1u << slot : 0u}; }
    constexpr bool contains(int slot) const { return slot >= 0 && slot < kSlots && ((bits >> slot) & 1u); }
    constexpr bool empty() const { return bits == 0; }
    friend constexpr bool operator==(LayerMask a, LayerMask b) { return a.bits == b.bits; }
};

// The layer names that printing uses and that loading falls back on when its context knows
// no project (a `call` argument, a binding's arg): those of the project the scene manager runs,
// set when it is made. Before that only "Default" (slot 0) is known.
void setLayerNames(const std::array<std::string, LayerMask::kSlots>& names);
std::string_view layerNameOf(int slot);
int layerSlotOf(std::string_view name);  // -1 when unknown or empty

template <>
struct Codec<LayerMask> {
    static std::string typeName() { return "layer mask"; }
    static void load(LayerMask& v, const nlohmann::json& j, LoadContext& ctx);
    static bool print(const LayerMask& v, PrintPath rest, std::string& out);
    static void remap(LayerMask&, const RefRemap&) {}
};

}  // namespace zav
