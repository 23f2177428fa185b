#pragma once
// Counts the dances and somersaults the player performs, pays coins for each
// through the wallet and keeps both counts in the save file. The scene binds
// RegistrarDanca / RegistrarSaltoMortal to the events that end a dance or a
// somersault (one call each).
#include <cstdint>

#include "engine/core/Component.h"

namespace zav {

class PerformanceTracker : public Component {
public:
    std::int32_t dancasRealizadas = 0;
    std::int32_t saltosMortaisRealizados = 0;
    // Recompensa por Ação
    std::int32_t moedasPorDanca = 1;
    std::int32_t moedasPorSalto = 2;

    // True once CarregarDados has read the save file (or found none): only then are the
    // counts the player's, and a wallet save may take them.
    bool contagensCarregadas = false;

    void RegistrarDanca();
    void RegistrarSaltoMortal();
    void ResetarPerformance();
    void SalvarDados();
    void CarregarDados();

    void onStarted() override;
};

}  // namespace zav
