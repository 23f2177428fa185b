#pragma once
// Adds a fixed 100 coins to the wallet; bound to a button or event in the scene.
#include "engine/core/Component.h"

namespace zav {

class AdicionarMoedas : public Component {
public:
    void Adicionar100Moedas();
};

}  // namespace zav
