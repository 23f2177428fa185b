#pragma once
// Choosing the trailer the truck tows. Each trailer is in the scene twice, at the same
// index of two lists: a display model shown while browsing, and the drivable trailer
// with its companion objects. Browsing shows one display model; choosing switches the
// chosen drivable trailer on (and every other off) and hangs `stop` under it and
// `radio` under its companions. The companions' rotation can be frozen (a second after
// the request) and released (at once).
//
// Without drivable trailers the component logs one error at start and does nothing;
// without `stop` or `radio` that step is skipped, with one error at start.
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/SceneObject.h"

namespace zav {

struct CarretaControlavel {
    Ref<SceneObject> carreta;
    std::vector<Ref<SceneObject>> objetosComplementares;
};

class CarretaSelect : public Component {
public:
    std::vector<Ref<SceneObject>> carretasNaoControlaveis;
    std::vector<CarretaControlavel> carretasControlaveis;
    Ref<SceneObject> stop;
    Ref<SceneObject> radio;
    int carretaSelecionadaIndex = 0;

    void onStarted() override;

    void ProximaCarreta();
    void CarretaAnterior();
    void SelecionarCarreta();
    void AtivarDesativarFreezePosition(bool ativar);

private:
    int count() const { return static_cast<int>(carretasControlaveis.size()); }
    void AtualizarCarretas();
    void DesativarCarretas(const std::vector<Ref<SceneObject>>& carretas);
    void DesativarCarretasControlaveis();
    void AtivarCarretaControlavel(const CarretaControlavel& carretaControlavel);
    void TornarObjetoFilhoDaCarreta(const Ref<SceneObject>& carreta);
    void TornarObjetoFilho(const Ref<SceneObject>& radio, const std::vector<Ref<SceneObject>>& objetosComplementares);
    Sequence AtivarDesativarFreezePositionComDelay(bool ativar);
    void RealizarFreezeDesativar(bool ativar);
};

}  // namespace zav
