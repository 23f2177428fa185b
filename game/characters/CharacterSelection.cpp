/*
 * Shows one character out of a list and confirms the choice in two stages. The steps and the
 * confirmation go through current(), which turns a bad index or an empty slot into null, so they
 * share one test. Each completed step also clears a flag on the advert component by its registered
 * name.
 */
#include "game/characters/CharacterSelection.h"

#include "engine/core/Log.h"
#include "engine/core/Registry.h"
#include "engine/core/World.h"
#include "game/characters/Fields.h"

namespace zav {

void CharacterSelection::onStarted() {
    if (currentCharacterIndex < 0 || currentCharacterIndex >= static_cast<int>(characters.size()))
        log::warning("CharacterSelection: o índice " + std::to_string(currentCharacterIndex) + " está fora da lista de " +
                     std::to_string(characters.size()) + " personagens; nenhum personagem é mostrado.");
    UpdateCharacter();
}

// Hides the whole list first, because the scene may start with several characters visible; step
// can then get by with touching two.
void CharacterSelection::UpdateCharacter() {
    for (auto& c : characters)
        if (c) c->setActive(false);
    if (SceneObject* c = current()) c->setActive(true);
}

void CharacterSelection::NextCharacter() { step(+1); }
void CharacterSelection::PreviousCharacter() { step(-1); }

void CharacterSelection::step(int delta) {
    SceneObject* shown = current();
    if (!shown) return;  // an empty slot holds the chooser where it is
    shown->setActive(false);
    // In 64 bits: the index is inside the list here, so this neither overflows nor divides by 0.
    int64_t n = static_cast<int64_t>(characters.size());
    // Adding n keeps the left side from going negative, as % would keep the sign. With 4
    // characters, stepping back from 0 gives (0 - 1 + 4) % 4 = 3, and forward from 3 gives 8 % 4 =
    // 0.
    currentCharacterIndex = static_cast<int>((currentCharacterIndex + delta + n) % n);
    if (SceneObject* next = current()) next->setActive(true);
    if (rewardedScript) characters_detail::setBoolField(*rewardedScript, "adButtonActive", false);
}

void CharacterSelection::SelectCharacter() {
    // The first choice is final: later calls skip this block and use the stored character, even if
    // the index has moved since.
    if (!selectedCharacter) {
        SceneObject* chosen = current();
        if (!chosen) return;
        selectedCharacter = chosen;
        if (environment) environment->transform().setParent(&chosen->transform(), true);
        if (uiPanel) uiPanel->setActive(false);
        return;
    }
    for (auto& c : characters)
        if (c && c.get() != selectedCharacter.get()) world().destroy(*c);
}

SceneObject* CharacterSelection::current() const {
    if (currentCharacterIndex < 0 || currentCharacterIndex >= static_cast<int>(characters.size())) return nullptr;
    return characters[currentCharacterIndex].get();
}

ZAV_COMPONENT(CharacterSelection) {
    t.field("characters", &CharacterSelection::characters);
    t.field("uiPanel", &CharacterSelection::uiPanel);
    t.field("currentCharacterIndex", &CharacterSelection::currentCharacterIndex);
    t.state("selectedCharacter", &CharacterSelection::selectedCharacter);
    t.field("environment", &CharacterSelection::environment);
    t.field("rewardedScript", &CharacterSelection::rewardedScript);
    t.op("NextCharacter", &CharacterSelection::NextCharacter);
    t.op("PreviousCharacter", &CharacterSelection::PreviousCharacter);
    t.op("SelectCharacter", &CharacterSelection::SelectCharacter);
}

}  // namespace zav
