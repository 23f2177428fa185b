/*
 * Checks the clothing components: one swaps textures on the chosen rider's shared materials,
 * another gives renderers different materials, and a third swaps a single texture and puts it back
 * at quit. The first is wired to buttons and to a rider chooser whose index decides whose
 * materials change; the others are called directly. Since materials are shared pointers, a test
 * keeps its own handle and sees each change through it. Much of the work is in uneven lists and
 * unset entries, where the expected log lines matter as much as the textures.
 */
#include <gtest/gtest.h>

#include "engine/render/MeshRenderer.h"
#include "game/characters/Clothing.h"
#include "support/TestWorld.h"

using namespace zav;

namespace {

// Each call makes a separate material, so two riders never share one by accident.
MaterialRef material(const char* name, const char* texture = "") {
    auto m = std::make_shared<Material>();
    m->name = name;
    m->mainTexture = texture;
    return m;
}

// Two riders, each with a parent and child clothing material, and the rider chooser.
class CharacterClothingTest : public test::TestWorld {
protected:
    SceneObject& canvas = world.createObject("Canvas");
    CharacterMotoSelect& chooser = world.createObject("Chooser").addComponent<CharacterMotoSelect>();
    // These starting textures appear in none of the lists below, so a material that start failed
    // to reset would show.
    MaterialRef parent0 = material("Roupa0", "azul"), child0 = material("Calca0", "preta");
    MaterialRef parent1 = material("Roupa1", "verde"), child1 = material("Calca1", "cinza");
    MaterialRef skinA = material("PeleA", "pele0"), skinB = material("PeleB", "pele0");
    CharacterClothing* clothing = nullptr;

    Button& button(const std::string& name) { return world.createObject(name, &canvas).addComponent<Button>(); }

    // The component is filled in while its object is inactive, because its start code resets
    // textures and needs the lists and buttons by then. Callers that compare the log clear it
    // afterwards, as starting writes lines.
    CharacterClothing& make() {
        auto& o = world.createObject("Roupas");
        o.setActive(false);
        clothing = &o.addComponent<CharacterClothing>();
        // The list lengths differ on purpose: rider 0 has five parent textures but two child ones,
        // and rider 1 has two of each.
        clothing->characterMaterialsAndTextures = {
            {parent0, child0, {"textures/p0.png", "p1", "p2", "p3", "p4"}, {"c0", "c1"}},
            {parent1, child1, {"q0", "q1"}, {"d0", "d1"}},
        };
        // The middle entry has no material and the last no first texture. The gap sits in the
        // middle so that reaching skinB proves the loop carries on past it.
        clothing->skinMaterials = {{skinA, "peleClara", "peleEscura"}, {nullptr, "x", "y"}, {skinB, "", "peleEscura2"}};
        for (int i = 0; i < 5; ++i) clothing->textureButtons.emplace_back(&button("Textura" + std::to_string(i)));
        clothing->resetTexturesButton = &button("Reset");
        clothing->skinTexture1Button = &button("Pele1");
        clothing->skinTexture2Button = &button("Pele2");
        clothing->characterSelect = &chooser;
        o.setActive(true);
        frames(1);
        return *clothing;
    }
};

TEST_F(CharacterClothingTest, StartPutsTextureZeroBackOnEveryRiderWithItsInfoLines) {
    make();
    // The material keeps the full path, while the log line below shortens textures/p0.png to p0.
    EXPECT_EQ(parent0->mainTexture, "textures/p0.png");
    EXPECT_EQ(child0->mainTexture, "c0");
    EXPECT_EQ(parent1->mainTexture, "q0");
    EXPECT_EQ(child1->mainTexture, "d0");
    EXPECT_EQ(log.texts(), (std::vector<std::string>{
                               "Textura do material pai resetada para p0", "Textura do material filho resetada para c0",
                               "Textura do material pai resetada para q0", "Textura do material filho resetada para d0"}));
}

TEST_F(CharacterClothingTest, ButtonsChangeTheChosenRidersMaterialsEachWithinItsOwnList) {
    make();
    log.clear();
    // Index 3 fits the five parent textures but not the two child ones, and each list is judged by
    // itself.
    clothing->textureButtons[3]->click();
    EXPECT_EQ(parent0->mainTexture, "p3");
    EXPECT_EQ(child0->mainTexture, "c0");  // the child list has 2: left alone, silently
    EXPECT_EQ(log.texts(), (std::vector<std::string>{"Trocando textura do material pai para p3 no personagem 0"}));

    chooser.currentCharacterIndex = 1;
    log.clear();
    clothing->textureButtons[1]->click();
    EXPECT_EQ(parent1->mainTexture, "q1");
    EXPECT_EQ(child1->mainTexture, "d1");
    EXPECT_EQ(log.texts().size(), 2u);
    EXPECT_EQ(log.texts()[1], "Trocando textura do material filho para d1 no personagem 1");

    // Rider 1 went from q0 to q1 above, so q0 here shows that the reset button reaches the
    // material.
    clothing->resetTexturesButton->click();
    EXPECT_EQ(parent1->mainTexture, "q0");
}

TEST_F(CharacterClothingTest, ARiderIndexOutsideTheListWarnsAndChangesNothing) {
    make();
    // With two riders, 2 is the first index past the end and -1 lies below the start.
    for (int r : {2, -1}) {
        chooser.currentCharacterIndex = r;
        log.clear();
        clothing->ChangeTextures(1);
        EXPECT_EQ(log.texts(), (std::vector<std::string>{
                                   "Nenhum personagem válido selecionado ou configuração de materiais incompleta."}));
    }
    EXPECT_EQ(parent0->mainTexture, "textures/p0.png");
    clothing->characterSelect = nullptr;  // no chooser: the buttons do nothing, silently
    log.clear();
    clothing->ChangeTextures(1);
    EXPECT_TRUE(log.texts().empty());
}

TEST_F(CharacterClothingTest, MissingTexturesAreSkippedSilently) {
    auto& c = make();
    c.characterMaterialsAndTextures[0].parentTextures[2] = "";
    c.characterMaterialsAndTextures[1].parentTextures[0] = "";
    log.clear();
    // Nothing changes and nothing is logged: the parent texture at index 2 has just been blanked,
    // and the child list ends at index 1.
    c.ChangeTextures(2);
    EXPECT_EQ(parent0->mainTexture, "textures/p0.png");
    c.ResetTexturesToDefault();
    EXPECT_EQ(parent1->mainTexture, "q0");  // left as it was
    // A full reset logs four lines for two riders; the blanked q0 takes one away.
    EXPECT_EQ(log.texts().size(), 3u);      // p0, c0, d0
}

TEST_F(CharacterClothingTest, SkinOptionsSkipUnsetMaterialsAndTextures) {
    make();
    clothing->skinTexture1Button->click();
    EXPECT_EQ(skinA->mainTexture, "peleClara");
    EXPECT_EQ(skinB->mainTexture, "pele0");  // no texture1 on this entry
    clothing->skinTexture2Button->click();
    EXPECT_EQ(skinA->mainTexture, "peleEscura");
    EXPECT_EQ(skinB->mainTexture, "peleEscura2");
    // Options 1 and 2 exist; any other number must leave the skin as the last valid choice set it.
    clothing->ChangeSkinTexture(3);
    EXPECT_EQ(skinA->mainTexture, "peleEscura");
}

// Builds characters from bare renderers and calls the material changer directly, with no buttons
// or chooser involved.
class ChangeMaterialTest : public test::TestWorld {
protected:
    // Both lists run on across characters: after character(2, 1) and character(1, 0), main[2] is
    // the second character's first renderer.
    std::vector<MeshRenderer*> main, extra;
    std::vector<MaterialRef> outfits{material("O0"), material("O1"), material("O2")};
    std::vector<MaterialRef> extras{material("E0"), material("E1")};
    ChangeMaterial& changer = world.createObject("Trocar").addComponent<ChangeMaterial>();

    PersonagemData character(int mainCount, int extraCount) {
        PersonagemData p;
        for (int i = 0; i < mainCount; ++i) {
            main.push_back(&world.createObject("M").addComponent<MeshRenderer>());
            p.renderers.emplace_back(main.back());
        }
        for (int i = 0; i < extraCount; ++i) {
            extra.push_back(&world.createObject("X").addComponent<MeshRenderer>());
            p.extraRenderers.emplace_back(extra.back());
        }
        // The lists are copied per character, so a test can blank one character's slots without
        // touching another's, while the materials themselves stay shared.
        p.materiais = outfits;
        p.extraMateriais = extras;
        return p;
    }
};

TEST_F(ChangeMaterialTest, IndicesFallBackToTheLastForNegativeAndToTheFirstBeyondTheList) {
    changer.personagens = {character(2, 2)};
    struct Case {
        int arg, mainIndex, extraIndex;
    };
    // There are three outfits and two extras, and the index is worked out for each list
    // separately. So -1 gives the last of each, 2 and 1; 3 is past both and gives 0 and 0; 2 is
    // the last outfit but past the extras, giving 2 and 0; 1 fits both.
    for (Case c : {Case{-1, 2, 1}, Case{3, 0, 0}, Case{2, 2, 0}, Case{1, 1, 1}}) {
        SCOPED_TRACE(c.arg);
        changer.TrocarRoupa(c.arg);
        auto& p = changer.personagens[0];
        EXPECT_EQ(p.materialIndex, c.mainIndex);
        EXPECT_EQ(p.extraMaterialIndex, c.extraIndex);
        for (auto* r : main) EXPECT_EQ(r->material, outfits[c.mainIndex]);
        for (auto* r : extra) EXPECT_EQ(r->material, extras[c.extraIndex]);
    }
}

TEST_F(ChangeMaterialTest, ExtraRenderersChangeOnlyWhereTheirOwnSlotHoldsAMaterial) {
    changer.personagens = {character(1, 3)};
    // A slot plays two parts here: its index can be the one chosen, and its being filled lets the
    // renderer at the same position change.
    changer.personagens[0].extraMateriais = {extras[0], nullptr, extras[1]};
    changer.TrocarRoupa(2);
    // Argument 2 picks the material in slot 2, and renderer 0 receives that one and not the
    // material in its own slot.
    EXPECT_EQ(extra[0]->material, extras[1]);
    EXPECT_EQ(extra[1]->material, nullptr);  // its own slot is empty
    EXPECT_EQ(extra[2]->material, extras[1]);
}

TEST_F(ChangeMaterialTest, ACharacterWithoutOutfitMaterialsKeepsItsRenderers) {
    changer.personagens = {character(2, 1), character(1, 0)};
    changer.personagens[0].materiais.clear();
    changer.personagens[0].extraMateriais.clear();
    // The arguments below give the other character outfit 2 or 0, never 1, so a wrong change to
    // this renderer could not go unseen.
    main[0]->material = outfits[1];
    for (int arg : {-1, 0, 5}) {
        changer.TrocarRoupa(arg);
        EXPECT_EQ(main[0]->material, outfits[1]);
        // For three outfits -1 becomes 2, 0 stays 0, and 5 falls back to 0.
        EXPECT_EQ(main[2]->material, outfits[arg < 0 ? 2 : 0]);  // the other character still changes
    }
}

// Uses the clothing fixture for its material helper and log, but does not call make, so no start
// lines mix with the ones compared here.
TEST_F(CharacterClothingTest, ChangeTextureSwapsAndRestoresAtQuit) {
    MaterialRef m = material("Bone", "original");
    auto& c = world.createObject("Bone").addComponent<ChangeTexture>();
    c.material = m;
    c.textures = {"a", "b"};
    c.originalTexture = "original";
    c.ChangeToTexture(1);
    EXPECT_EQ(m->mainTexture, "b");
    // Two textures make 2 the first index too far. Each bad index logs one line and leaves texture
    // b in place.
    for (int bad : {-1, 2}) c.ChangeToTexture(bad);
    EXPECT_EQ(m->mainTexture, "b");
    EXPECT_EQ(log.texts(), (std::vector<std::string>{"Índice de textura fora do intervalo.", "Índice de textura fora do intervalo."}));
    world.quit();
    EXPECT_EQ(m->mainTexture, "original");

    log.clear();
    // With no original texture recorded there is nothing to put back, and restoring says so in the
    // log.
    c.originalTexture.clear();
    c.RestoreOriginalTexture();
    EXPECT_EQ(log.texts(), (std::vector<std::string>{"A textura original não foi atribuída."}));
    c.material = nullptr;  // without a material nothing happens, at quit too
    log.clear();
    // Index 5 is out of range as well, yet no range message appears, so the missing material is
    // checked first.
    c.ChangeToTexture(5);
    c.RestoreOriginalTexture();
    EXPECT_TRUE(log.texts().empty());
}

}  // namespace
