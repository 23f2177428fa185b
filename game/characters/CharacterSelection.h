#pragma once
// The chooser of the walking character: every candidate stands in one list, one is shown
// at a time, the previous and next buttons step through them (wrapping) and the select
// button confirms. The first confirmation hangs `environment` under the chosen character
// and hides the panel; a later one removes every other candidate from the scene.
//
// An index outside the list (or an empty list) counts as an empty slot: nothing is shown,
// the steps do nothing and confirming does nothing; it is reported once at start.
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/SceneObject.h"

namespace zav {

class CharacterSelection : public Component {
public:
    std::vector<Ref<SceneObject>> characters;
    Ref<SceneObject> uiPanel;
    int currentCharacterIndex = 0;
    Ref<SceneObject> selectedCharacter;
    Ref<SceneObject> environment;
    // The character advert unlock; any component with a bool field "adButtonActive",
    // which every step clears. May be empty.
    Ref<Component> rewardedScript;

    void onStarted() override;

    void NextCharacter();
    void PreviousCharacter();
    void SelectCharacter();

private:
    void UpdateCharacter();
    void step(int delta);
    // The slot at the current index; null for an empty slot or an index outside the list.
    SceneObject* current() const;
};

}  // namespace zav
