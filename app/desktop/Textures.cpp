/*
 * Looks a picture name up in a map and, on the first request, finds the file, decodes it and
 * uploads it with mipmaps. Failures go into the same map as 0, so a bad name costs one search and
 * is not tried again while the object lives. Uploading and deleting both call GL, so the context
 * must be current for a first request and still exist when this object is destroyed.
 */
#include "app/desktop/Textures.h"

#include <stb_image.h>

#include <algorithm>

#include "app/desktop/Notices.h"
#include "engine/core/SceneObject.h"

namespace zav::desktop {

Textures::~Textures() {
    for (auto& [name, id] : loaded_)
        if (id) glDeleteTextures(1, &id);
}

namespace {
void warnMissing(const SceneObject* who, std::string_view what, std::string_view name, std::string_view problem) {
    warn((who ? who->path() : std::string("?")) + ": " + std::string(what) + " \"" + std::string(name) + "\" " + std::string(problem) +
         ": drawn in magenta");
}
}  // namespace

GLuint Textures::get(std::string_view name, const void* key, std::string_view what, const SceneObject* who) {
    // The map's transparent comparator takes the string_view directly, so a repeated lookup builds
    // no string.
    auto it = loaded_.find(name);
    if (it == loaded_.end()) {
        GLuint id = 0;
        std::string problem;
        std::filesystem::path file = findContentFile(name, what, problem, true);
        if (!file.empty()) {
            int w = 0, h = 0, n = 0;
            // Asking for 4 channels gives w * h * 4 bytes whatever the file holds; n only receives
            // the file's own channel count.
            unsigned char* pixels = stbi_load(file.c_str(), &w, &h, &n, 4);
            if (!pixels) {
                problem = std::string("cannot be read (") + stbi_failure_reason() + ")";
            } else {
                glGenTextures(1, &id);
                // The new texture stays bound after return, so a caller that had another one bound
                // must bind it again.
                glBindTexture(GL_TEXTURE_2D, id);
                // Pictures are stored top row first; GL's first row is the bottom one.
                glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
                // Rows swap in pairs about the middle: with h = 5, 0 with 4 and 1 with 3, while
                // row 2 stays.
                for (int row = 0; row < h / 2; ++row)
                    std::swap_ranges(pixels + static_cast<size_t>(row) * w * 4, pixels + static_cast<size_t>(row + 1) * w * 4,
                                     pixels + static_cast<size_t>(h - 1 - row) * w * 4);
                glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixels);
                glGenerateMipmap(GL_TEXTURE_2D);
                glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
                glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
                glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
                glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
                stbi_image_free(pixels);
            }
        }
        it = loaded_.emplace(std::string(name), id).first;
        if (!id) {
            if (firstTime(key, name)) warnMissing(who, what, name, problem);
            return 0;
        }
    }
    // A cached miss keeps no reason, so another key asking for the same name gets this general
    // wording.
    if (!it->second && firstTime(key, name)) warnMissing(who, what, name, "not found");
    return it->second;
}

}  // namespace zav::desktop
