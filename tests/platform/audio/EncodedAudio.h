#pragma once
// Sound files made at test time by real encoders from Debian's packages (sox, lame, flac,
// vorbis-tools; scripts/deps.sh installs them): what a player's own files look like.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace zav::test {

// The path in single quotes for the shell, whatever bytes it holds.
inline std::string shellQuoted(const std::string& s) {
    std::string out = "'";
    for (char c : s) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return out + "'";
}

// A tone of `seconds` (440 Hz at half volume) in the format `file`'s extension names:
// .wav, .mp3, .flac or .ogg. False, with a test failure naming the tool, when encoding fails.
inline bool encodeTone(const std::filesystem::path& file, double seconds, int rate = 44100, int channels = 1) {
    const std::string ext = file.extension().string();
    const std::string out = shellQuoted(file.string());
    const std::string synth = "sox -n -r " + std::to_string(rate) + " -c " + std::to_string(channels) + " -b 16 -t wav ";
    const std::string tone = " synth " + std::to_string(seconds) + " sine 440 vol 0.5";
    std::string command;
    if (ext == ".wav") command = synth + out + tone;
    else if (ext == ".mp3") command = synth + "-" + tone + " | lame --quiet -b 128 - " + out;
    else if (ext == ".flac") command = synth + "-" + tone + " | flac --silent -f -o " + out + " -";
    else if (ext == ".ogg") command = synth + "-" + tone + " | oggenc --quiet -o " + out + " -";
    else {
        ADD_FAILURE() << "no encoder for " << ext;
        return false;
    }
    if (std::system(("( " + command + " ) 2>/dev/null").c_str()) != 0 || !std::filesystem::exists(file)) {
        ADD_FAILURE() << "encoding failed (are sox, lame, flac and vorbis-tools installed? scripts/deps.sh): " << command;
        return false;
    }
    return true;
}

}  // namespace zav::test
