#pragma once
// The rider-and-bike chooser of the selection screen: one rider shown at a time,
// then one display bike at a time; selecting a bike activates the rideable bike
// of the chosen rider at the chosen bike position and hides the screen.
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/SceneObject.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"

namespace zav {

namespace MotoSelection {
// A rider: the character that walks and boards, and its rideable bikes, one per
// display bike, in the display bikes' order.
struct CharacterData {
    Ref<SceneObject> character;
    std::vector<Ref<SceneObject>> controllableBikes;
};
}  // namespace MotoSelection

class CharacterMotoSelect : public Component {
public:
    std::vector<MotoSelection::CharacterData> characters;
    std::vector<Ref<SceneObject>> nonControllableBikes;
    Ref<Button> nextCharacterButton, previousCharacterButton, selectCharacterButton;
    Ref<Button> nextBikeButton, previousBikeButton, selectBikeButton;
    Ref<Canvas> selectionCanvas;
    Ref<SceneObject> climaPlayer;
    int currentCharacterIndex = 0;
    int currentNonControllableBikeIndex = 0;

    void onStarted() override;

    void NextCharacter();
    void PreviousCharacter();
    void SelectCharacter();
    void NextNonControllableBike();
    void PreviousNonControllableBike();
    void SelectBike();
    void ToggleBikeSelectionUI(bool show);
    void UpdateCharacterDisplay();
    void UpdateNonControllableBikeDisplay();
    int GetCurrentCharacterIndex() const { return currentCharacterIndex; }
    int GetCurrentNonControllableBikeIndex() const { return currentNonControllableBikeIndex; }
    // The rider's rideable bike at the current bike position; null when the scene lacks it.
    SceneObject* GetSelectedControllableBike() const;

private:
    const MotoSelection::CharacterData* currentCharacter() const;
};

}  // namespace zav
