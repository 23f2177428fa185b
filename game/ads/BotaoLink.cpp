/*
 * Brings up a link button when the link vehicle is selected and retires it once the link has been
 * opened. onStarted reads the stored flag and attaches the click listener, onUpdate sets the
 * button's visibility every frame, and AbrirLink opens the address and stores the flag that both
 * of them obey. urlOpen is independent of this and hands its own address to the browser.
 */
#include "game/ads/BotaoLink.h"

#include <nlohmann/json.hpp>

#include "engine/core/Application.h"
#include "engine/core/Log.h"
#include "engine/core/Preferences.h"
#include "engine/core/Registry.h"
#include "engine/core/SceneObject.h"
#include "game/trucks/VehicleSelector.h"
#include "platform/browser/Browser.h"

namespace zav {

namespace {
void setShown(const Ref<Button>& button, bool on) {
    if (button) button->object().setActive(on);
}
}  // namespace

void BotaoLink::onStarted() {
    linkAberto = Preferences::getInt("LinkAberto", 0) == 1;
    if (!meuBotao) {
        log::error("BotaoLink: meuBotao is not set; the channel link is off.");
        return;
    }
    // An opened link needs no listener, so the button is hidden and left unconnected.
    if (linkAberto) {
        setShown(meuBotao, false);
        return;
    }
    // The listener belongs to the button, which may outlive this component; the checked Ref turns
    // such a late click into a no-op.
    meuBotao->onClick.addListener([self = Ref<BotaoLink>(this)] {
        if (self) self->AbrirLink();
    });
}

void BotaoLink::AbrirLink() {
    const nlohmann::json& s = Application::buildSettings();
    auto it = s.is_object() ? s.find("channelUrl") : s.end();
    if (!s.is_object() || it == s.end() || !it->is_string()) {
        log::error("BotaoLink: the channel address \"channelUrl\" is missing from the project settings.");
        return;
    }
    // The opener names what it refused or could not start; the button stays for another try.
    if (!browser::open(it->get<std::string>())) return;
    linkAberto = true;
    Preferences::setInt("LinkAberto", 1);
    Preferences::save();
    setShown(meuBotao, false);
}

void BotaoLink::onUpdate() {
    // onStarted has already logged the missing button, so this stays silent.
    if (!meuBotao) return;
    if (!carSelectionScript) {
        if (!toldNoSelector_) log::error("BotaoLink: carSelectionScript is not set; the channel link button stays hidden.");
        // Remembered so that the error appears once and not on every frame.
        toldNoSelector_ = true;
        return;
    }
    if (carSelectionScript->selectedIndex == kLinkVehicle) {
        setShown(meuBotao, true);
        canalButtonActive = true;
        if (linkAberto) setShown(meuBotao, false);
    } else if (!canalButtonActive) {
        // canalButtonActive is not cleared in this class, so once the link vehicle has come up,
        // choosing another vehicle no longer hides the button.
        setShown(meuBotao, false);
    }
}

void urlOpen::AbrirURL() { browser::open(urlParaAbrir); }

ZAV_COMPONENT(BotaoLink) {
    t.field("meuBotao", &BotaoLink::meuBotao);
    t.state("linkAberto", &BotaoLink::linkAberto);
    t.field("carSelectionScript", &BotaoLink::carSelectionScript);
    t.state("canalButtonActive", &BotaoLink::canalButtonActive);
    t.op("AbrirLink", &BotaoLink::AbrirLink);
}

ZAV_COMPONENT(urlOpen) {
    t.field("urlParaAbrir", &urlOpen::urlParaAbrir);
    t.op("AbrirURL", &urlOpen::AbrirURL);
}

}  // namespace zav
