// Compiled as a game source would be (never part of a program): the build must refuse it,
// because the engine keeps Bullet's headers to itself.
#include <btBulletDynamicsCommon.h>

int layerProbe() { return static_cast<int>(sizeof(btRigidBody)); }
