/*
 * Reads an advert unit id from the build settings; settings that are no object, a missing key and
 * a non-string value all log an error and give an empty id.
 */
#include "game/ads/AdsCommon.h"

#include <nlohmann/json.hpp>

#include "engine/core/Application.h"
#include "engine/core/Log.h"

namespace zav::adverts {

std::string unitId(const char* key) {
    const nlohmann::json& s = Application::buildSettings();
    if (s.is_object())
        if (auto it = s.find(key); it != s.end() && it->is_string()) return it->get<std::string>();
    log::error(std::string("Advert unit id \"") + key + "\" is missing from the project settings; adverts of this kind will not fill.");
    return {};
}

}  // namespace zav::adverts
