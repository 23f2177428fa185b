#pragma once
// Recolouring characters by swapping textures and materials in place:
//   CharacterClothing  the clothing textures of the rider chosen in the rider-and-bike chooser,
//                      the skin textures, and the clothing reset to its first texture at start;
//   ChangeMaterial     whole outfit materials on sets of renderers, for several characters;
//   ChangeTexture      the main texture of one material, put back when the application quits.
// A texture is named like a material's `mainTexture` (a picture of the content folder). The
// change is made on the material itself, so every renderer sharing it shows it at once.
// Missing materials, textures, buttons and renderers are skipped without a message.
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/render/Material.h"
#include "engine/render/MeshRenderer.h"
#include "engine/ui/Button.h"
#include "game/moto/CharacterMotoSelect.h"

namespace zav {

// The clothing set of one rider.
struct MaterialTextures {
    MaterialRef parentMaterial;
    MaterialRef childMaterial;
    std::vector<std::string> parentTextures;
    std::vector<std::string> childTextures;
};

// One skin material with its two choices.
struct SkinMaterial {
    MaterialRef material;
    std::string texture1;
    std::string texture2;
};

// The outfit slots of one character.
struct PersonagemData {
    std::vector<Ref<Renderer>> renderers;
    std::vector<MaterialRef> materiais;
    int materialIndex = 0;
    std::vector<Ref<Renderer>> extraRenderers;
    std::vector<MaterialRef> extraMateriais;
    int extraMaterialIndex = 0;
};

class CharacterClothing : public Component {
public:
    std::vector<MaterialTextures> characterMaterialsAndTextures;
    std::vector<SkinMaterial> skinMaterials;
    std::vector<Ref<Button>> textureButtons;
    Ref<Button> resetTexturesButton;
    Ref<Button> skinTexture1Button;
    Ref<Button> skinTexture2Button;
    Ref<CharacterMotoSelect> characterSelect;

    void onStarted() override;
    void ResetTexturesToDefault();
    void ChangeTextures(int textureIndex);
    void ChangeSkinTexture(int textureOption);
};

class ChangeMaterial : public Component {
public:
    std::vector<PersonagemData> personagens;

    void TrocarRoupa(int materialIndex);
    void AtualizarRenderers(PersonagemData& personagem);
};

class ChangeTexture : public Component {
public:
    MaterialRef material;
    std::vector<std::string> textures;
    std::string originalTexture;

    void ChangeToTexture(int textureIndex);
    void RestoreOriginalTexture();
    void onQuit() override;
};

// A texture's name as the log shows it: its file name without folder and ".png".
std::string textureName(std::string_view texture);

}  // namespace zav
