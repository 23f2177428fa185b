// A game killed in the middle of saving: a child process saves the progress and the
// preferences in a loop, and is killed at a random moment, many times over. Every
// kill must leave both files whole and readable, holding one of the records written.
#include <chrono>
#include <csignal>
#include <random>
#include <string>

#include <sys/wait.h>
#include <unistd.h>

#include "EconomyTest.h"
#include "engine/core/Preferences.h"

namespace zav::test {
namespace {

// The k-th record the child writes; a mix of two records is never one of these.
SaveData record(std::int32_t k) { return {k, 2 * k, 3 * k, k % 7, -k}; }

class InterruptedSaves : public EconomyTest {
protected:
    // The child's life: save, save, save... until it is killed. It never returns.
    [[noreturn]] static void saveForever(std::int32_t first) {
        try {
            for (std::int32_t k = first;; ++k) {
                SaveSystem::SalvarJogo(record(k));
                Preferences::setInt("k", k);
                Preferences::setString("k text", std::to_string(k));
                Preferences::save();
            }
        } catch (...) {
        }
        _exit(3);  // a save failed: the parent sees an exit instead of its kill
    }

    // Forks a saving child, kills it after `delay` and reaps it. False if it ended by itself.
    static bool saveAndKill(std::int32_t first, std::chrono::microseconds delay) {
        pid_t pid = fork();
        if (pid == 0) saveForever(first);
        if (pid < 0) return false;
        usleep(static_cast<useconds_t>(delay.count()));
        kill(pid, SIGKILL);
        int status = 0;
        waitpid(pid, &status, 0);
        return WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
    }

    // Reads both files as a new run of the game would, and checks each holds a whole record.
    // Returns the record's k.
    std::int32_t readBack() {
        SaveSystem::forgetSettings();
        std::optional<SaveData> d;
        EXPECT_NO_THROW(d = SaveSystem::CarregarJogo());
        EXPECT_TRUE(d.has_value());
        if (!d) return -1;
        EXPECT_EQ(*d, record(d->carteira));

        log.clear();
        Preferences::reload();
        int k = Preferences::getInt("k", -1);
        EXPECT_GE(k, 0);
        EXPECT_EQ(Preferences::getString("k text"), std::to_string(k));
        EXPECT_EQ(log.texts(), std::vector<std::string>{});
        return d->carteira;
    }

    // How long one round of both saves takes on this machine, in microseconds.
    static int roundTime() {
        auto start = std::chrono::steady_clock::now();
        SaveSystem::SalvarJogo(record(0));
        Preferences::setInt("k", 0);
        Preferences::setString("k text", "0");
        Preferences::save();
        auto us = std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - start);
        return static_cast<int>(std::max<long>(us.count(), 50));
    }

    // The names in the data folder that start with `prefix`.
    static std::vector<std::string> namesStarting(const TempFolder& folder, const std::string& prefix) {
        std::vector<std::string> out;
        for (auto& n : folder.names())
            if (n.starts_with(prefix)) out.push_back(n);
        return out;
    }

    // Kills saving children until one leaves a temporary file starting with `prefix` behind.
    // (Each child's own saves clear what earlier children left, so it is the last kill's.)
    static bool killUntilLeftover(const TempFolder& folder, const std::string& prefix, int round) {
        std::mt19937 random(7);
        std::uniform_int_distribution<int> delay(0, 4 * round);
        for (int kill = 0; kill < 400; ++kill) {
            if (!saveAndKill(1, std::chrono::microseconds(delay(random)))) return false;
            if (!namesStarting(folder, prefix).empty()) return true;
        }
        return false;
    }
};

TEST_F(InterruptedSaves, EveryKillLeavesBothFilesWholeAndReadable) {
    const int round = roundTime();
    const unsigned seed = std::random_device{}();
    SCOPED_TRACE("seed " + std::to_string(seed) + ", a round of saves " + std::to_string(round) + " us");
    std::mt19937 random(seed);
    // From a kill before the first write is done to one a few rounds in (a fork costs a round or so).
    std::uniform_int_distribution<int> delay(0, 4 * round);
    std::int32_t next = 1;
    int advanced = 0;
    for (int kill = 0; kill < 200; ++kill) {
        SCOPED_TRACE("kill " + std::to_string(kill));
        ASSERT_TRUE(saveAndKill(next, std::chrono::microseconds(delay(random))));
        std::int32_t k = readBack();
        if (::testing::Test::HasFailure()) return;
        if (k >= next) ++advanced;
        next = std::max(next, k + 1);
    }
    // Most kills land after at least one whole save, so the files were caught mid-write too.
    EXPECT_GT(advanced, 20);
}

// A kill between creating the temporary file and renaming it leaves the temporary behind;
// the next save clears it.
TEST_F(InterruptedSaves, TheNextSaveLeavesNoTemporaryFile) {
    ASSERT_TRUE(killUntilLeftover(data, ".saveData.json.tmp-", roundTime()));
    store(record(1));
    EXPECT_EQ(namesStarting(data, ".saveData.json.tmp-"), std::vector<std::string>{});
}

TEST_F(InterruptedSaves, TheNextPreferencesSaveLeavesNoTemporaryFile) {
    ASSERT_TRUE(killUntilLeftover(data, ".preferences.json.tmp-", roundTime()));
    Preferences::save();
    EXPECT_EQ(namesStarting(data, ".preferences.json.tmp-"), std::vector<std::string>{});
}

}  // namespace
}  // namespace zav::test
