#pragma once
// The player's persisted progress. The field order is the order of the keys in the save file.
#include <cstdint>

namespace zav {

struct SaveData {
    std::int32_t carteira = 0;                 // coin balance ("Zav Azers" held)
    std::int32_t totalGanho = 0;               // coins earned in total
    std::int32_t totalGasto = 0;               // coins spent in total
    std::int32_t dancasRealizadas = 0;         // dances performed
    std::int32_t saltosMortaisRealizados = 0;  // somersaults performed

    bool operator==(const SaveData&) const = default;
};

}  // namespace zav
