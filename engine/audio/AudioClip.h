#pragma once
// A sound: the content file it comes from and how long it plays at pitch 1.
// In a scene: {"file": "audio/horn.wav", "length": 0.8}, named inside the content folder. A clip with no
// file is no clip at all. Clips made at run time (a track the player picked)
// are the same record.
#include <string>

namespace zav {

struct AudioClip {
    std::string file;
    float length = 0;  // seconds at pitch 1

    bool empty() const { return file.empty(); }
    bool operator==(const AudioClip&) const = default;
};

}  // namespace zav
