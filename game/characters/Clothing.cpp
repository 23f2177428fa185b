/*
 * Changes how characters look by putting textures on materials or materials on renderers.
 * CharacterClothing connects its buttons at start and applies outfit textures to the character the
 * chooser currently points at, while its reset and skin changes cover every entry. ChangeMaterial
 * gives all its characters the same outfit number, adjusted to the length of each list.
 * ChangeTexture works on one material and puts its original texture back on quit. Missing
 * materials, renderers and empty texture names are passed over, so partly filled lists still work.
 */
#include "game/characters/Clothing.h"

#include "engine/core/Log.h"
#include "engine/core/Registry.h"

namespace zav {

// Reduces a texture path to a short name for the log: "clothes/red.png" becomes "red".
std::string textureName(std::string_view texture) {
    if (size_t slash = texture.rfind('/'); slash != std::string_view::npos) texture.remove_prefix(slash + 1);
    // The size must exceed 4 so that a name consisting of ".png" alone does not end up empty. The
    // comparison is case-sensitive: "red.PNG" keeps its ending.
    if (texture.size() > 4 && texture.substr(texture.size() - 4) == ".png") texture.remove_suffix(4);
    return std::string(texture);
}

namespace {

// Ties a button to an action on the owner. The listener holds a Ref and tests it at each click, so
// the action runs only while the owner is still there; an unset button is skipped.
template <class F>
void listen(const Ref<Button>& button, CharacterClothing& owner, F action) {
    if (!button) return;
    button->onClick.addListener([self = Ref<CharacterClothing>(&owner), action] {
        if (self) action(*self.get());
    });
}

// Entry i of a list of textures, or null when it is outside the list or left empty.
const std::string* textureAt(const std::vector<std::string>& list, int64_t i) {
    // The size is cast to a signed type so that a negative index is compared as negative. The
    // result points into the list itself and holds only as long as the list is unchanged.
    if (i < 0 || i >= static_cast<int64_t>(list.size()) || list[i].empty()) return nullptr;
    return &list[i];
}

// Replaces the first {0} and then the first {1}. The second search runs over the text already
// filled in, so a value for {0} that itself contained "{1}" would take the second value.
std::string format2(std::string_view pattern, const std::string& a, const std::string& b) {
    std::string out(pattern);
    if (size_t p = out.find("{0}"); p != std::string::npos) out.replace(p, 3, a);
    if (size_t p = out.find("{1}"); p != std::string::npos) out.replace(p, 3, b);
    return out;
}

}  // namespace

// --- CharacterClothing ------------------------------------------------------------------------

void CharacterClothing::onStarted() {
    // A button's position is its texture index. An empty slot is skipped without shifting the
    // others: the button in slot 2 still asks for texture 2. Each listener keeps its own copy of
    // i.
    for (size_t i = 0; i < textureButtons.size(); ++i)
        listen(textureButtons[i], *this, [i](CharacterClothing& c) { c.ChangeTextures(static_cast<int>(i)); });
    listen(resetTexturesButton, *this, [](CharacterClothing& c) { c.ResetTexturesToDefault(); });
    listen(skinTexture1Button, *this, [](CharacterClothing& c) { c.ChangeSkinTexture(1); });
    listen(skinTexture2Button, *this, [](CharacterClothing& c) { c.ChangeSkinTexture(2); });
    // Writes the first textures to the materials, so the screen opens in the default outfit
    // whatever the materials carried before.
    ResetTexturesToDefault();
}

// Covers every character, not just the one on display, and takes entry 0 of each list as the
// default. Parent and child are handled separately, so one may be missing without holding back the
// other. Skin materials are left alone.
void CharacterClothing::ResetTexturesToDefault() {
    for (const MaterialTextures& set : characterMaterialsAndTextures) {
        if (const std::string* t = textureAt(set.parentTextures, 0); t && set.parentMaterial) {
            set.parentMaterial->mainTexture = *t;
            log::info("Textura do material pai resetada para " + textureName(*t));
        }
        if (const std::string* t = textureAt(set.childTextures, 0); t && set.childMaterial) {
            set.childMaterial->mainTexture = *t;
            log::info("Textura do material filho resetada para " + textureName(*t));
        }
    }
}

void CharacterClothing::ChangeTextures(int textureIndex) {
    if (!characterSelect) return;
    // The chooser's index is used directly on this list, so the entries must stand in the same
    // order as the chooser's characters.
    int r = characterSelect->currentCharacterIndex;
    if (r < 0 || r >= static_cast<int>(characterMaterialsAndTextures.size())) {
        log::warning("Nenhum personagem válido selecionado ou configuração de materiais incompleta.");
        return;
    }
    const MaterialTextures& set = characterMaterialsAndTextures[r];
    // Each part is looked up in its own list. With 5 parent textures and 2 child textures, index 3
    // changes the parent material and leaves the child as it is.
    if (const std::string* t = textureAt(set.parentTextures, textureIndex); t && set.parentMaterial) {
        set.parentMaterial->mainTexture = *t;
        log::info(format2("Trocando textura do material pai para {0} no personagem {1}", textureName(*t), std::to_string(r)));
    }
    if (const std::string* t = textureAt(set.childTextures, textureIndex); t && set.childMaterial) {
        set.childMaterial->mainTexture = *t;
        log::info(format2("Trocando textura do material filho para {0} no personagem {1}", textureName(*t), std::to_string(r)));
    }
}

void CharacterClothing::ChangeSkinTexture(int textureOption) {
    for (const SkinMaterial& skin : skinMaterials) {
        if (!skin.material) continue;
        // Options 1 and 2 pick a texture; for other values the pointer stays null and no material
        // changes. The change goes to every skin entry, whichever character is chosen.
        const std::string* t = textureOption == 2 ? &skin.texture2 : textureOption == 1 ? &skin.texture1 : nullptr;
        if (t && !t->empty()) skin.material->mainTexture = *t;
    }
}

// --- ChangeMaterial ---------------------------------------------------------------------------

void ChangeMaterial::TrocarRoupa(int materialIndex) {
    for (PersonagemData& p : personagens) {
        p.materialIndex = materialIndex;
        p.extraMaterialIndex = materialIndex;
        if (materialIndex < 0) {
            // For an empty list this yields -1, which AtualizarRenderers rejects with its range
            // test.
            p.materialIndex = static_cast<int>(p.materiais.size()) - 1;
            p.extraMaterialIndex = static_cast<int>(p.extraMateriais.size()) - 1;
        } else {
            if (materialIndex >= static_cast<int>(p.materiais.size())) p.materialIndex = 0;
            if (materialIndex >= static_cast<int>(p.extraMateriais.size())) p.extraMaterialIndex = 0;
        }
        AtualizarRenderers(p);
    }
}

void ChangeMaterial::AtualizarRenderers(PersonagemData& p) {
    // With no outfit materials there is no index to take: those renderers keep theirs.
    if (p.materialIndex >= 0 && p.materialIndex < static_cast<int>(p.materiais.size()))
        for (auto& r : p.renderers)
            if (r) r->material = p.materiais[p.materialIndex];
    // Leaves only the extra renderers untouched, as the main ones are already done. For the loop
    // below, take 3 extra materials with the second one empty and index 0 chosen: renderers 0 and
    // 2 receive material 0, renderer 1 keeps its own, and a fourth renderer is not reached.
    if (p.extraMaterialIndex < 0 || p.extraMaterialIndex >= static_cast<int>(p.extraMateriais.size())) return;
    // The slot test looks at the material at the renderer's own position, while the material
    // given is the chosen one: a renderer is recoloured only where its own slot is filled.
    for (size_t i = 0; i < p.extraRenderers.size() && i < p.extraMateriais.size(); ++i)
        if (p.extraRenderers[i] && p.extraMateriais[i]) p.extraRenderers[i]->material = p.extraMateriais[p.extraMaterialIndex];
}

// --- ChangeTexture ----------------------------------------------------------------------------

void ChangeTexture::ChangeToTexture(int textureIndex) {
    if (!material) return;
    if (textureIndex < 0 || textureIndex >= static_cast<int>(textures.size())) {
        log::error("Índice de textura fora do intervalo.");
        return;
    }
    // An empty entry inside the range is skipped without a message; only an index outside the list
    // is reported.
    if (!textures[textureIndex].empty()) material->mainTexture = textures[textureIndex];
}

// originalTexture has to be supplied from outside, since nothing here records what the material
// carried at start. While it is empty the material keeps its present texture.
void ChangeTexture::RestoreOriginalTexture() {
    if (!material) return;
    if (originalTexture.empty()) {
        log::error("A textura original não foi atribuída.");
        return;
    }
    material->mainTexture = originalTexture;
}

// The texture is written to the material object itself, so it is put back on quit to keep the last
// choice from staying on it.
void ChangeTexture::onQuit() { RestoreOriginalTexture(); }

// --- registration -----------------------------------------------------------------------------

ZAV_RECORD(MaterialTextures) {
    t.field("parentMaterial", &MaterialTextures::parentMaterial);
    t.field("childMaterial", &MaterialTextures::childMaterial);
    t.field("parentTextures", &MaterialTextures::parentTextures);
    t.field("childTextures", &MaterialTextures::childTextures);
}

ZAV_RECORD(SkinMaterial) {
    t.field("material", &SkinMaterial::material);
    t.field("texture1", &SkinMaterial::texture1);
    t.field("texture2", &SkinMaterial::texture2);
}

// The two index fields are overwritten by each TrocarRoupa call, so values set beforehand do not
// influence the outfit.
ZAV_RECORD(PersonagemData) {
    t.field("renderers", &PersonagemData::renderers);
    t.field("materiais", &PersonagemData::materiais);
    t.field("materialIndex", &PersonagemData::materialIndex);
    t.field("extraRenderers", &PersonagemData::extraRenderers);
    t.field("extraMateriais", &PersonagemData::extraMateriais);
    t.field("extraMaterialIndex", &PersonagemData::extraMaterialIndex);
}

ZAV_COMPONENT(CharacterClothing) {
    t.field("characterMaterialsAndTextures", &CharacterClothing::characterMaterialsAndTextures);
    t.field("skinMaterials", &CharacterClothing::skinMaterials);
    t.field("textureButtons", &CharacterClothing::textureButtons);
    t.field("resetTexturesButton", &CharacterClothing::resetTexturesButton);
    t.field("skinTexture1Button", &CharacterClothing::skinTexture1Button);
    t.field("skinTexture2Button", &CharacterClothing::skinTexture2Button);
    t.field("characterSelect", &CharacterClothing::characterSelect);
    t.op("ResetTexturesToDefault", &CharacterClothing::ResetTexturesToDefault);
    t.op("ChangeTextures", &CharacterClothing::ChangeTextures);
    t.op("ChangeSkinTexture", &CharacterClothing::ChangeSkinTexture);
}

ZAV_COMPONENT(ChangeMaterial) {
    t.field("personagens", &ChangeMaterial::personagens);
    t.op("TrocarRoupa", &ChangeMaterial::TrocarRoupa);
}

ZAV_COMPONENT(ChangeTexture) {
    t.field("material", &ChangeTexture::material);
    t.field("textures", &ChangeTexture::textures);
    t.field("originalTexture", &ChangeTexture::originalTexture);
    t.op("ChangeToTexture", &ChangeTexture::ChangeToTexture);
    t.op("RestoreOriginalTexture", &ChangeTexture::RestoreOriginalTexture);
}

}  // namespace zav
