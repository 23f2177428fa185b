#include <gtest/gtest.h>

#include "engine/scene/SceneLoader.h"
#include "game/world/Corrida.h"
#include "game/world/PortaoController.h"
#include "support/TestWorld.h"

using namespace zav;

namespace {

// Two runners, one turned sideways, and a missing entry between them; a gate whose states
// move its leaf, with both sounds.
const char* kRace = R"({"name": "Race", "objects": [
  {"name": "A", "position": [0, 0, 0]},
  {"name": "B", "position": [5, 0, 0], "rotation": [0, 90, 0]},
  {"name": "Corrida", "components": [{"type": "Corrida", "personagens": ["A", null, "B"]}]},
  {"name": "Vazia", "components": [{"type": "Corrida"}]},
  {"name": "Portao", "components": [
     {"type": "AnimationController", "graph": {"name": "portao", "layers": [{"name": "Base", "states": [
        {"name": "Fechado", "length": 1}, {"name": "PortaoOpen", "length": 1}, {"name": "PortaoClose", "length": 1}]}],
       "clips": [{"name": "PortaoOpen", "curves": [{"path": "Folha",
                   "rotation": [{"time": 0, "value": [0, 0, 0]}, {"time": 1, "value": [0, 90, 0]}]}]},
                 {"name": "PortaoClose", "curves": [{"path": "Folha",
                   "rotation": [{"time": 0, "value": [0, 90, 0]}, {"time": 1, "value": [0, 0, 0]}]}]}]}},
     {"type": "AudioSource", "playWhenEnabled": false},
     {"type": "PortaoController", "animator": "Portao", "audioSource": "Portao",
      "somAbrir": {"file": "audio/compra.wav", "length": 0.5}, "somFechar": {"file": "audio/batida.wav", "length": 0.5}}],
   "children": [{"name": "Folha"}]}]})";

class RaceTest : public test::TestWorld {
protected:
    void SetUp() override {
        world.time().fixedDelta = 0.02f;
        loadSceneJson(world, nlohmann::json::parse(kRace), "race.json");
        frames(1, 0.0f);
    }
    // Steps physics steps one at a time (a frame of exactly one step each).
    void steps(int n) { frames(n, 0.02f); }
    template <class T>
    T& get(const char* path) {
        return *world.findByPath(path)->getComponent<T>();
    }
};

}  // namespace

TEST_F(RaceTest, RunnersCoverTheirDistanceAlongTheirOwnForward) {
    auto& race = get<Corrida>("Corrida");
    race.MoverParaFrente();
    steps(100);
    EXPECT_TRUE(race.isMoving);  // the 32-bit sum is just short of 2 after 100 steps
    race.MoverParaFrente();      // ignored during a run: the timer is not restarted
    EXPECT_GT(race.moveTimer, 1.9f);
    steps(1);
    EXPECT_FALSE(race.isMoving);
    steps(5);  // no more movement once the run ended
    Vec3 a = world.findByPath("A")->transform().position(), b = world.findByPath("B")->transform().position();
    EXPECT_NEAR(a.z, 10.1f, 1e-3f);
    EXPECT_NEAR(a.x, 0.0f, 1e-4f);
    EXPECT_NEAR(b.x, 5.0f + 10.1f, 1e-3f);  // sideways runner runs sideways
    EXPECT_NEAR(b.z, 0.0f, 1e-3f);

    // Stopped halfway, the runners stay; a new run goes on from where they stand.
    race.MoverParaFrente();
    steps(10);
    race.PararMovimento();
    steps(10);
    EXPECT_NEAR(world.findByPath("A")->transform().position().z, 11.1f, 1e-3f);

    auto& empty = get<Corrida>("Vazia");
    empty.MoverParaFrente();
    EXPECT_FALSE(empty.isMoving);
}

TEST_F(RaceTest, TheGateOpensAndClosesOnceEachWithItsSound) {
    auto& gate = get<PortaoController>("Portao");
    auto& anim = get<AnimationController>("Portao");
    auto& sound = get<AudioSource>("Portao");
    gate.FecharPortao();  // starts closed: nothing
    EXPECT_EQ(anim.currentStateName(), "Fechado");
    EXPECT_FALSE(sound.isPlaying());

    gate.AbrirPortao();
    frames(3, 0.1f);
    float t = sound.time();
    gate.AbrirPortao();  // already open: no second state or sound
    EXPECT_TRUE(gate.portaoAberto);
    EXPECT_EQ(sound.clip.file, "audio/compra.wav");
    EXPECT_NEAR(sound.time(), t, 1e-6f);  // not restarted
    EXPECT_NEAR(anim.currentStateInfo().normalizedTime, 0.3f, 1e-4f);
    frames(10, 0.1f);
    EXPECT_NEAR(world.findByPath("Portao/Folha")->transform().localEulerAngles().y, 90.0f, 0.01f);

    gate.AlternarPortao();
    EXPECT_FALSE(gate.portaoAberto);
    EXPECT_EQ(anim.currentStateName(), "PortaoClose");
    EXPECT_EQ(sound.clip.file, "audio/batida.wav");
    gate.AlternarPortao();
    EXPECT_TRUE(gate.portaoAberto);
}

TEST_F(RaceTest, AGateWithoutAnimatorIsOneErrorAndStaysClosed) {
    log.clear();
    auto& gate = world.createObject("Sem").addComponent<PortaoController>();
    frames(1);
    gate.AbrirPortao();
    gate.AlternarPortao();
    EXPECT_FALSE(gate.portaoAberto);
    EXPECT_EQ(logTexts(), std::vector<std::string>{"no animator: the gate cannot open or close [Sem: PortaoController]"});
}
