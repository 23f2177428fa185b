#pragma once
// A race start: a group of characters runs straight ahead, each along its own forward
// direction, for `moveTime` seconds of physics steps once asked.
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Transform.h"

namespace zav {

class Corrida : public Component {
public:
    std::vector<Ref<Transform>> personagens;
    float speed = 5;
    float moveTime = 2;
    bool isMoving = false;
    float moveTimer = 0;  // 32-bit on purpose: the step that reaches moveTime is where the sum lands

    void MoverParaFrente();
    void PararMovimento();
    void onPhysicsStep() override;
};

}  // namespace zav
