// The layers' include rules (docs/architecture.md), checked over every source of engine/,
// platform/ and game/: arrows point down only (game -> platform -> engine), and a
// third-party header is included only where the layer may have it.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <string>
#include <vector>

namespace zav {
namespace {

bool startsWith(const std::string& s, const std::string& prefix) { return s.rfind(prefix, 0) == 0; }

// Names must match exactly. A standard header missing here is treated as a third-party one and
// refused, so a new one has to be added to the list when it is first used. C headers by their old
// names, such as math.h, are left out and so refused.
const std::set<std::string>& standardHeaders() {
    static const std::set<std::string> names = {
        // C++
        "algorithm", "any", "array", "atomic", "barrier", "bit", "bitset", "charconv", "chrono", "cmath", "compare",
        "complex", "concepts", "condition_variable", "coroutine", "deque", "exception", "execution", "expected",
        "filesystem", "format", "forward_list", "fstream", "functional", "future", "initializer_list", "iomanip", "ios",
        "iosfwd", "iostream", "istream", "iterator", "latch", "limits", "list", "locale", "map", "memory",
        "memory_resource", "mutex", "new", "numbers", "numeric", "optional", "ostream", "queue", "random", "ranges",
        "ratio", "regex", "scoped_allocator", "semaphore", "set", "shared_mutex", "source_location", "span", "sstream",
        "stack", "stdexcept", "stop_token", "streambuf", "string", "string_view", "syncstream", "system_error", "thread",
        "tuple", "type_traits", "typeindex", "typeinfo", "unordered_map", "unordered_set", "utility", "valarray",
        "variant", "vector", "version",
        // C, the C++ way
        "cassert", "cctype", "cerrno", "cfenv", "cfloat", "cinttypes", "climits", "clocale", "csetjmp", "csignal",
        "cstdarg", "cstddef", "cstdint", "cstdio", "cstdlib", "cstring", "ctime", "cuchar", "cwchar", "cwctype"};
    return names;
}

// The operating system's own interface: what the engine and platform wrap for the game.
bool isPosix(const std::string& h) {
    // The exact names cover the single headers; the sys/ prefix takes in that whole folder.
    static const std::set<std::string> names = {"fcntl.h", "unistd.h", "poll.h", "dirent.h", "errno.h", "signal.h", "pthread.h", "spawn.h"};
    return names.count(h) || startsWith(h, "sys/");
}

// Most of the prefixes are folders. The last has no slash because headers such as
// btBulletDynamicsCommon.h lie at the top of Bullet's include folder.
bool isBullet(const std::string& h) {
    return startsWith(h, "bullet/") || startsWith(h, "BulletCollision/") || startsWith(h, "BulletDynamics/") ||
           startsWith(h, "LinearMath/") || startsWith(h, "btBullet");
}

// Why `file` (a path from the repository root) may not include `header`, or empty when it may.
std::string violation(const std::string& file, const std::string& header, bool angled) {
    // The first part of the path is the layer: platform/crypto/Cipher.cpp belongs to platform.
    const std::string layer = file.substr(0, file.find('/'));
    auto endsWith = [](const std::string& t, const std::string& end) {
        // The lengths are compared first, as the subtraction would wrap round for a text shorter
        // than the ending.
        return t.size() >= end.size() && t.compare(t.size() - end.size(), end.size(), end) == 0;
    };
    // A wrapper's own files: its sources, and its private headers (NameImpl.h).
    const bool source = endsWith(file, ".cpp") || endsWith(file, "Impl.h");
    // Quoted includes are the project's own and are judged by the path as written, without looking
    // for the file.
    if (!angled) {
        const auto folder = [](const std::string& path) { return path.substr(0, path.rfind('/')); };
        // Both conditions have to hold. engine/core/World.cpp is a source but in another folder
        // than PhysicsWorldImpl.h; engine/physics/RigidBody.h is in the right folder but is a
        // public header. Both are refused.
        if (endsWith(header, "Impl.h") && (folder(header) != folder(file) || !source))
            return "a private header is for the sources of its own folder only";
        // Without a slash, find returns npos and the whole name is kept, so "Bike.h" gives to
        // equal to header. That is how the message below tells a bare name from a wrong layer.
        const std::string to = header.substr(0, header.find('/'));
        // Each layer lists itself and those under it. A file outside the three makes at() throw,
        // so a new layer needs an entry here as well as in the scan below.
        static const std::map<std::string, std::set<std::string>> below = {
            {"engine", {"engine"}}, {"platform", {"engine", "platform"}}, {"game", {"engine", "platform", "game"}}};
        return below.at(layer).count(to) ? "" : layer + " may not include from " + (to == header ? "its own folder without a path" : to + "/");
    }
    // From here on the include is in angle brackets, and the first rule that matches decides. A
    // project header written this way matches none and is refused at the end.
    if (standardHeaders().count(header)) return "";
    if (header == "nlohmann/json.hpp" || header == "nlohmann/json_fwd.hpp") return "";  // the engine's interface has JSON values
    if (isPosix(header)) return layer == "game" ? "the game reaches the system only through engine and platform" : "";
    // A library is included only by the files that wrap it, never by a public header.
    if (isBullet(header))
        return layer == "engine" && source && startsWith(file, "engine/physics/") ? "" : "Bullet belongs to engine/physics/ sources and private headers";
    if (startsWith(header, "openssl/"))
        return source && startsWith(file, "platform/crypto/") ? "" : "OpenSSL belongs to platform/crypto/ sources and private headers";
    if (header == "mpg123.h" || header == "sndfile.h")
        return source && startsWith(file, "platform/audio/") ? "" : "the decoders' libraries belong to platform/audio/ sources and private headers";
    // Anything not named above ends here, for every layer: SDL.h is refused in the game, and would
    // be in the engine too.
    return "a third-party header no layer below the program may include";
}

}  // namespace

// Tries the rules on made-up pairs. Without this, a violation() that found nothing would let the
// scan below pass unnoticed.
TEST(Layers, TheRulesThemselves) {
    struct Case {
        const char* file;
        const char* header;
        bool angled, allowed;
    };
    // The elements name their type because the loop has to deduce the list's type from them.
    for (Case c : {
             Case{"game/moto/Bike.cpp", "btBulletDynamicsCommon.h", true, false},
             Case{"game/moto/Bike.cpp", "bullet/LinearMath/btVector3.h", true, false},
             Case{"game/economy/Save.cpp", "openssl/evp.h", true, false},
             Case{"game/music/Player.cpp", "mpg123.h", true, false},
             Case{"game/music/Player.cpp", "unistd.h", true, false},
             Case{"game/music/Player.cpp", "SDL.h", true, false},
             Case{"game/economy/Save.cpp", "nlohmann/json.hpp", true, true},
             Case{"game/economy/Save.cpp", "vector", true, true},
             Case{"game/music/Player.cpp", "platform/audio/AudioDecoder.h", false, true},
             Case{"game/music/Player.cpp", "app/cli/Script.h", false, false},
             Case{"platform/audio/AudioDecoder.cpp", "sndfile.h", true, true},
             Case{"platform/audio/AudioDecoder.h", "sndfile.h", true, false},
             Case{"platform/crypto/Cipher.cpp", "mpg123.h", true, false},
             Case{"platform/crypto/Cipher.cpp", "openssl/err.h", true, true},
             Case{"platform/audio/ClipLoader.cpp", "fcntl.h", true, true},
             Case{"platform/moto/Ragdoll.cpp", "game/moto/MotoController.h", false, false},
             Case{"engine/physics/PhysicsWorld.cpp", "btBulletDynamicsCommon.h", true, true},
             Case{"engine/physics/PhysicsWorld.h", "LinearMath/btVector3.h", true, false},
             Case{"engine/physics/PhysicsWorldImpl.h", "btBulletDynamicsCommon.h", true, true},
             Case{"engine/physics/PhysicsQueries.cpp", "engine/physics/PhysicsWorldImpl.h", false, true},
             Case{"engine/physics/RigidBody.h", "engine/physics/PhysicsWorldImpl.h", false, false},
             Case{"engine/core/World.cpp", "engine/physics/PhysicsWorldImpl.h", false, false},
             Case{"engine/core/World.cpp", "platform/sky/SkyWeatherPlayer.h", false, false},
             Case{"engine/io/Files.cpp", "openssl/evp.h", true, false},
         }) {
        // An empty reason means allowed; the wording of a refusal is not compared.
        EXPECT_EQ(violation(c.file, c.header, c.angled).empty(), c.allowed) << c.file << " includes " << c.header;
    }
}

// Reads the sources line by line and collects every fault before failing, so one run shows the
// whole list.
TEST(Layers, EverySourceKeepsToItsLayer) {
    const std::filesystem::path root = ZAV_SOURCE_DIR;
    // The first group is the opening mark, which tells angled from quoted, and the second is the
    // path. The line must begin with the directive, apart from spaces, so an include behind // is
    // passed over.
    const std::regex include(R"(^\s*#\s*include\s*([<"])([^>"]+)[>"])");
    std::vector<std::string> faults;
    int files = 0;
    for (const char* layer : {"engine", "platform", "game"}) {
        for (const auto& entry : std::filesystem::recursive_directory_iterator(root / layer)) {
            const std::string ext = entry.path().extension().string();
            if (!entry.is_regular_file() || (ext != ".cpp" && ext != ".h")) continue;
            ++files;
            // Made relative to the root and given forward slashes, since violation() cuts the
            // layer and folder out of the text at '/'.
            const std::string file = entry.path().lexically_relative(root).generic_string();
            std::ifstream in(entry.path());
            std::string line;
            // The match points into line, so its groups are good until the next getline.
            std::smatch m;
            // Lines count from 1, as editors do, so a fault reads as file:line.
            for (int n = 1; std::getline(in, line); ++n)
                if (std::regex_search(line, m, include))
                    if (std::string why = violation(file, m[2], m[1] == "<"); !why.empty())
                        faults.push_back(file + ":" + std::to_string(n) + ": " + m[2].str() + ": " + why);
        }
    }
    // A scan that found next to no files would have no faults either; this keeps it from passing.
    EXPECT_GT(files, 100);
    EXPECT_TRUE(faults.empty()) << ::testing::PrintToString(faults);
}

}  // namespace zav
