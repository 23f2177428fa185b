#pragma once
// A music panel built in code, and the player's own files made by real encoders.
#include <sys/stat.h>

#include <fstream>

#include "engine/audio/AudioSource.h"
#include "engine/ui/Button.h"
#include "platform/audio/EncodedAudio.h"
#include "platform/picker/FilePicker.h"
#include "support/TempFolder.h"
#include "support/TestWorld.h"

namespace zav::test {

class MusicFixture : public TestWorld {
protected:
    MusicFixture() {
        button = &world.createObject("PlayPause").addComponent<Button>();
        button->image = "authored.png";
    }
    // `seconds` of tone in `name` (its folders made), in the format its extension names.
    std::string track(const std::string& name, double seconds) {
        std::filesystem::path p = music.path() / std::filesystem::u8path(name);
        std::filesystem::create_directories(p.parent_path());
        encodeTone(p, seconds);
        return p.string();
    }
    std::string text(const std::string& name, const std::string& body) {
        std::filesystem::path p = music.path() / name;
        std::ofstream(p) << body;
        return p.string();
    }
    void pick(picker::Answer answer) { picker::FilePicker::of(world).queueAnswer(std::move(answer)); }
    bool logged(const std::string& line) const { return log.contains(line); }

    TempFolder music;
    Button* button = nullptr;
};

}  // namespace zav::test
