#pragma once
// Pictures named in scenes (a material's main texture, a sprite), loaded once from
// content files and kept as GL textures. A name that finds no readable picture gives
// 0: the caller draws its magenta stand-in, and one warning names the object and file.
#include <map>
#include <string>
#include <string_view>

#include "app/desktop/Gl.h"

namespace zav {
class SceneObject;
}

namespace zav::desktop {

class Textures {
public:
    Textures() = default;
    ~Textures();
    Textures(const Textures&) = delete;
    Textures& operator=(const Textures&) = delete;

    // `what` ("texture", "sprite") and `who` are named in the warning; `key` says whose
    // warning it is (once per key and name: a shared material warns once).
    GLuint get(std::string_view name, const void* key, std::string_view what, const SceneObject* who);

private:
    std::map<std::string, GLuint, std::less<>> loaded_;  // 0: tried and missing
};

}  // namespace zav::desktop
