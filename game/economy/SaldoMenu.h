#pragma once
// The balance on a menu screen: "$150" in the text label on its own object,
// rewritten every frame from the wallet's single instance.
#include "engine/core/Component.h"
#include "engine/core/Ref.h"

namespace zav {

class TextLabel;

class SaldoMenu : public Component {
public:
    Ref<TextLabel> textoUI;

    void AtualizarTexto();

    void onStarted() override;
    void onUpdate() override;
};

}  // namespace zav
