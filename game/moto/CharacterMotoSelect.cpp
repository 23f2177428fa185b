/*
 * Drives a selection screen in two steps, first a rider and then a bike, using two indices as its
 * only record of the choice. The next and previous operations move an index and refresh which
 * object is shown. Confirming a rider reveals the bike buttons and restarts the bike choice;
 * confirming a bike swaps the display model for the rider's own rideable one and closes the
 * screen. The display list and each rider's controllableBikes are matched by position, so their
 * order must agree.
 */
#include "game/moto/CharacterMotoSelect.h"

#include "engine/core/Log.h"
#include "engine/core/Registry.h"

namespace zav {

namespace {
// Wires a button's click to one of the chooser's operations. The listener holds a
// handle, so a chooser destroyed before its buttons leaves a harmless listener.
void listen(const Ref<Button>& button, CharacterMotoSelect& chooser, void (CharacterMotoSelect::*op)()) {
    // A button left empty in the scene is simply not wired.
    if (!button) return;
    button->onClick.addListener([self = Ref<CharacterMotoSelect>(&chooser), op] {
        if (self) (self.get()->*op)();
    });
}

void setActive(const Ref<SceneObject>& o, bool on) {
    if (o) o->setActive(on);
}

// (index + step) modulo count, for a step of +1 or -1; an empty list keeps 0.
int cycle(int index, int step, size_t count) {
    if (count == 0) return 0;
    int n = static_cast<int>(count);
    // The remainder in C++ keeps the sign of the dividend, so n is added before the second
    // remainder. With 3 entries, stepping back from 0 gives -1, then 2; stepping on from 2 gives
    // 3, then 0. An index of 7 set by the scene also returns to the range, as 8 becomes 2.
    return ((index + step) % n + n) % n;
}
}  // namespace

void CharacterMotoSelect::onStarted() {
    // Both displays are refreshed first so that the screen opens on the indices the scene
    // supplied, with one rider and one bike visible if those indices are in range.
    UpdateCharacterDisplay();
    UpdateNonControllableBikeDisplay();

    listen(nextCharacterButton, *this, &CharacterMotoSelect::NextCharacter);
    listen(previousCharacterButton, *this, &CharacterMotoSelect::PreviousCharacter);
    listen(selectCharacterButton, *this, &CharacterMotoSelect::SelectCharacter);
    listen(nextBikeButton, *this, &CharacterMotoSelect::NextNonControllableBike);
    listen(previousBikeButton, *this, &CharacterMotoSelect::PreviousNonControllableBike);
    listen(selectBikeButton, *this, &CharacterMotoSelect::SelectBike);

    // The bike buttons stay hidden until a rider is confirmed. Their listeners are already
    // attached, so showing them later needs no further wiring.
    ToggleBikeSelectionUI(false);
}

void CharacterMotoSelect::NextCharacter() {
    currentCharacterIndex = cycle(currentCharacterIndex, +1, characters.size());
    UpdateCharacterDisplay();
}

void CharacterMotoSelect::PreviousCharacter() {
    currentCharacterIndex = cycle(currentCharacterIndex, -1, characters.size());
    UpdateCharacterDisplay();
}

void CharacterMotoSelect::NextNonControllableBike() {
    currentNonControllableBikeIndex = cycle(currentNonControllableBikeIndex, +1, nonControllableBikes.size());
    UpdateNonControllableBikeDisplay();
}

void CharacterMotoSelect::PreviousNonControllableBike() {
    currentNonControllableBikeIndex = cycle(currentNonControllableBikeIndex, -1, nonControllableBikes.size());
    UpdateNonControllableBikeDisplay();
}

void CharacterMotoSelect::SelectCharacter() {
    const MotoSelection::CharacterData* rider = currentCharacter();
    if (!rider) return;
    SceneObject& character = *rider->character;  // an empty rider is a scene error: logged, nothing done
    log::info("Personagem selecionado: " + character.name);

    // Optional: when set, this object is attached to the chosen rider and placed at the rider's
    // origin, so it moves with the rider from here on. The position is reset after the change of
    // parent, because a local position is relative to the parent.
    if (climaPlayer) {
        climaPlayer->transform().setParent(&character.transform(), true);
        climaPlayer->transform().setLocalPosition(Vec3::zero());
    }

    ToggleBikeSelectionUI(true);

    // Each confirmed rider starts again from the first bike, and the refresh is needed to make the
    // visible model match the new index.
    currentNonControllableBikeIndex = 0;
    UpdateNonControllableBikeDisplay();
}

void CharacterMotoSelect::SelectBike() {
    // Also covers an empty list: index 0 is not below size 0, so nothing happens.
    if (currentNonControllableBikeIndex < 0 ||
        currentNonControllableBikeIndex >= static_cast<int>(nonControllableBikes.size()))
        return;
    // Checked before anything shows: a missing rideable bike must not leave the screen
    // with its display bike hidden and nothing to ride.
    SceneObject* bike = GetSelectedControllableBike();
    if (!bike) throw MissingReference("the rider has no rideable bike at position " +
                                      std::to_string(currentNonControllableBikeIndex));
    SceneObject& display = *nonControllableBikes[currentNonControllableBikeIndex];
    log::info("Moto selecionada: " + display.name);
    // The display model gives way to the rideable bike. With rider 1 and bike 2 chosen,
    // nonControllableBikes[2] is hidden and characters[1].controllableBikes[2] is shown.
    display.setActive(false);

    bike->setActive(true);

    // Rider and bike become root objects before the canvas object is deactivated. Were either
    // still below it, hiding the canvas would hide that one too.
    if (const auto* rider = currentCharacter(); rider && rider->character)
        rider->character->transform().setParent(nullptr, true);
    bike->transform().setParent(nullptr, true);

    log::info("Moto controlável ativada: " + bike->name);

    // Deactivating the canvas's object closes the whole screen, including any buttons below it, so
    // it comes after the other steps.
    if (selectionCanvas) selectionCanvas->object().setActive(false);
}

void CharacterMotoSelect::ToggleBikeSelectionUI(bool show) {
    // Iterates over pointers to the handles, which avoids copying them into the list; unset
    // buttons are skipped.
    for (const Ref<Button>* b : {&nextBikeButton, &previousBikeButton, &selectBikeButton})
        if (*b) (*b)->object().setActive(show);
}

// Visits the whole list so that exactly the entry at the current index is active. An index outside
// the list hides them all, and empty entries are passed over.
void CharacterMotoSelect::UpdateCharacterDisplay() {
    for (size_t i = 0; i < characters.size(); ++i)
        setActive(characters[i].character, static_cast<int>(i) == currentCharacterIndex);
}

void CharacterMotoSelect::UpdateNonControllableBikeDisplay() {
    for (size_t i = 0; i < nonControllableBikes.size(); ++i)
        setActive(nonControllableBikes[i], static_cast<int>(i) == currentNonControllableBikeIndex);
}

// Returns null in three cases: no valid rider, a bike position beyond this rider's list, or an
// empty entry there. A rider's list may be shorter than the display list, so the position is
// checked again here.
SceneObject* CharacterMotoSelect::GetSelectedControllableBike() const {
    const MotoSelection::CharacterData* rider = currentCharacter();
    if (!rider) return nullptr;
    int j = currentNonControllableBikeIndex;
    if (j < 0 || j >= static_cast<int>(rider->controllableBikes.size())) return nullptr;
    return rider->controllableBikes[j].get();
}

// The pointer refers into the characters vector, so it must not be kept across a change to that
// list.
const MotoSelection::CharacterData* CharacterMotoSelect::currentCharacter() const {
    if (currentCharacterIndex < 0 || currentCharacterIndex >= static_cast<int>(characters.size())) return nullptr;
    return &characters[currentCharacterIndex];
}

// The rider record shares its short name with the crowd's record, so it is
// registered under its group's name.
namespace {
void fillCharacterData(TypeBuilder<MotoSelection::CharacterData>& t) {
    t.field("character", &MotoSelection::CharacterData::character);
    t.field("controllableBikes", &MotoSelection::CharacterData::controllableBikes);
}
// Initialising this constant performs the registration during static initialisation; nothing reads
// the value, hence the attribute.
[[maybe_unused]] const bool characterDataRegistered =
    detail::registerRecord<MotoSelection::CharacterData>("MotoSelection.CharacterData", &fillCharacterData);
}  // namespace

ZAV_COMPONENT(CharacterMotoSelect) {
    t.field("characters", &CharacterMotoSelect::characters);
    t.field("nonControllableBikes", &CharacterMotoSelect::nonControllableBikes);
    t.field("nextCharacterButton", &CharacterMotoSelect::nextCharacterButton);
    t.field("previousCharacterButton", &CharacterMotoSelect::previousCharacterButton);
    t.field("selectCharacterButton", &CharacterMotoSelect::selectCharacterButton);
    t.field("nextBikeButton", &CharacterMotoSelect::nextBikeButton);
    t.field("previousBikeButton", &CharacterMotoSelect::previousBikeButton);
    t.field("selectBikeButton", &CharacterMotoSelect::selectBikeButton);
    t.field("selectionCanvas", &CharacterMotoSelect::selectionCanvas);
    t.field("climaPlayer", &CharacterMotoSelect::climaPlayer);
    t.field("currentCharacterIndex", &CharacterMotoSelect::currentCharacterIndex);
    t.field("currentNonControllableBikeIndex", &CharacterMotoSelect::currentNonControllableBikeIndex);
    // Computed from the two indices at each read instead of being stored, so it cannot lag behind
    // the selection.
    t.property("selectedControllableBike",
               [](const CharacterMotoSelect& c) { return Ref<SceneObject>(c.GetSelectedControllableBike()); });
    t.op("NextCharacter", &CharacterMotoSelect::NextCharacter);
    t.op("PreviousCharacter", &CharacterMotoSelect::PreviousCharacter);
    t.op("SelectCharacter", &CharacterMotoSelect::SelectCharacter);
    t.op("NextNonControllableBike", &CharacterMotoSelect::NextNonControllableBike);
    t.op("PreviousNonControllableBike", &CharacterMotoSelect::PreviousNonControllableBike);
    t.op("SelectBike", &CharacterMotoSelect::SelectBike);
    t.op("ToggleBikeSelectionUI", &CharacterMotoSelect::ToggleBikeSelectionUI);
    t.op("UpdateCharacterDisplay", &CharacterMotoSelect::UpdateCharacterDisplay);
    t.op("UpdateNonControllableBikeDisplay", &CharacterMotoSelect::UpdateNonControllableBikeDisplay);
}

}  // namespace zav
