/*
 * Checks the save file from the record down to the bytes on disk: the record becomes compact JSON,
 * is enciphered with the key and IV from the build settings, encoded as Base64 and written to the
 * data folder, and loading goes back the same way. The tests compare exact file bytes and exact
 * error texts, so a change of format or wording shows here. Data folder, build settings and the
 * key and IV already read are process-wide, so the fixture swaps them in before a test and puts
 * them back afterwards. After a change of settings, SaveSystem::forgetSettings() must run before
 * the new ones count.
 */
#include "game/economy/SaveSystem.h"

#include <cstdint>
#include <fstream>
#include <limits>

#include <unistd.h>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "engine/core/Application.h"
#include "engine/core/Log.h"
#include "engine/io/Files.h"
#include "platform/crypto/Base64.h"
#include "support/TempFolder.h"

namespace zav {
namespace {

using zav::test::TempFolder;
using Names = std::vector<std::string>;
using Int = std::numeric_limits<std::int32_t>;

// Made-up test values; never the game's.
const std::string kKey = "TestKey0123456789abcdefghijklmno";
const std::string kIv = "1234567890123456";
// This pair has the lengths and characters the settings check asks for, so a test that uses it
// fails at deciphering and not at the check.
const std::string kOtherKey = "OtherKey0123456789abcdefghijklmn";
const std::string kOtherIv = "6543210987654321";

// The five values all differ, so two fields swapped in writing or reading would be noticed.
const SaveData kExample{150, 250, 100, 3, 1};
const std::string kExampleJson =
    R"({"carteira":150,"totalGanho":250,"totalGasto":100,"dancasRealizadas":3,"saltosMortaisRealizados":1})";
const std::string kZeroJson = R"({"carteira":0,"totalGanho":0,"totalGasto":0,"dancasRealizadas":0,"saltosMortaisRealizados":0})";
// From the openssl command line (printf %s JSON | openssl enc -aes-256-cbc -K <hex kKey> -iv <hex kIv> -base64 -A).
const std::string kExampleFile =
    "l5uVvl4m7OZvxvc8ZybxGwSXc8DUulcFmzJ6HKrIeEpOAsJtIOhytf/KC6Yb9u7irME3h1008srxdA8RFT9W8i4x7HuIYn3mmEh3w+66UQn9"
    "jAGEUQ46g3/KloCQj2UitFt20fZ/X0bHTjZ+qjXcNQ==";
const std::string kZeroFile =
    "2k7Ph7dbHWlFuTDQGdmNtSB2pvq2EDLmcJJ2wagROYYIGlGiNOlnEMiVyCfvptaaRPTCg3s22Rk0tQnXd3nLVaQq+7gqs90s85RkRrzxfOWc"
    "Kj9fg4YSUuaFlRa3ptWt";

// SaveSystem keeps a key and IV it has once read successfully; without the forgetting, a test that
// changes keys halfway would go on using the old ones.
void setKeys(const std::string& key, const std::string& iv) {
    Application::setBuildSettings({{"saveKey", key}, {"saveIv", iv}});
    SaveSystem::forgetSettings();
}

// Writes the text as it is, past SaveSystem and its enciphering, to plant broken or foreign files.
// Binary mode keeps a "\n" a single byte on any platform.
void put(const std::filesystem::path& path, const std::string& text) {
    std::ofstream out(path, std::ios::binary);
    out << text;
}

// The message of the exception of type E that `f` throws ("" if none).
template <class E = std::runtime_error, class F>
std::string errorOf(F&& f) {
    // An exception that is not an E is not caught here and fails the test, so the type is checked
    // along with the text.
    try {
        f();
    } catch (const E& e) {
        return e.what();
    }
    return "";
}

// A fresh data folder and the test key for each test; the process-wide state is put back after.
class SaveSystemTest : public ::testing::Test {
protected:
    // The old folder and settings must be remembered before the next two lines replace them.
    void SetUp() override {
        oldFolder_ = Application::dataFolder();
        oldSettings_ = Application::buildSettings();
        Application::setDataFolder(dir_.path());
        setKeys(kKey, kIv);
    }
    void TearDown() override {
        Application::setDataFolder(oldFolder_);
        Application::setBuildSettings(oldSettings_);
        // The test key may still be held in SaveSystem, so restoring the build settings alone
        // would not be enough.
        SaveSystem::forgetSettings();
    }
    std::filesystem::path file() const { return dir_ / "saveData.json"; }
    std::string fileText() const { return files::readText(file()); }
    std::string cannotRead() const { return "cannot read save file " + file().string() + ": "; }
    // The tail of a load error: the unreadable content has been copied to the save file's name
    // plus this suffix. A full message is cannotRead(), then the reason, then this.
    std::string keptAs(const std::string& suffix = ".unreadable") const {
        return "; the file is kept as " + file().string() + suffix;
    }

    TempFolder dir_;
    LogCapture log_;

private:
    std::filesystem::path oldFolder_;
    nlohmann::json oldSettings_;
};

TEST_F(SaveSystemTest, TheFileIsSaveDataJsonInTheDataFolder) { EXPECT_EQ(SaveSystem::caminhoArquivo(), file()); }

TEST_F(SaveSystemTest, JsonIsCompactInFieldOrder) {
    EXPECT_EQ(SaveSystem::toJson(kExample), kExampleJson);
    // The five values take 11 digits here and 5 in the all-zero record, which is why that one is 6
    // bytes shorter: 99 - 6 = 93.
    EXPECT_EQ(kExampleJson.size(), 99u);
    EXPECT_EQ(SaveSystem::toJson(SaveData{}), kZeroJson);
    EXPECT_EQ(kZeroJson.size(), 93u);
    EXPECT_EQ(SaveSystem::toJson({Int::min(), -1, 0, 7, Int::max()}),
              R"({"carteira":-2147483648,"totalGanho":-1,"totalGasto":0,"dancasRealizadas":7,"saltosMortaisRealizados":2147483647})");
}

TEST_F(SaveSystemTest, ExampleRecordFileHasTheKnownBytesAndSizes) {
    SaveSystem::SalvarJogo(kExample);
    const std::string text = fileText();
    EXPECT_EQ(text, kExampleFile);
    // The 99 bytes of JSON are padded to 7 blocks of 16, which makes 112 bytes; Base64 turns each
    // started group of 3 bytes into 4 characters, so 38 groups give 152.
    EXPECT_EQ(text.size(), 152u);
    EXPECT_EQ(base64::decode(text).size(), 112u);
    EXPECT_EQ(SaveSystem::Descriptografar(text), kExampleJson);
}

TEST_F(SaveSystemTest, AllZeroRecordFileHasTheKnownBytesAndSizes) {
    SaveSystem::SalvarJogo(SaveData{});
    const std::string text = fileText();
    EXPECT_EQ(text, kZeroFile);
    // The 93 bytes of JSON are padded to 6 blocks, 96 bytes. That divides evenly by 3, so the
    // Base64 text is 32 groups, 128 characters, with no "=" at the end.
    EXPECT_EQ(text.size(), 128u);
    EXPECT_EQ(base64::decode(text).size(), 96u);
    EXPECT_EQ(SaveSystem::Descriptografar(text), kZeroJson);
}

TEST_F(SaveSystemTest, SaveLogsSuccessAtInformationLevel) {
    SaveSystem::SalvarJogo(kExample);
    EXPECT_EQ(log_.lines(), (std::vector<LogLine>{{LogLevel::Info, "Jogo salvo com sucesso!"}}));
}

TEST_F(SaveSystemTest, NoFileWarnsAndGivesNoneThenTheFirstSaveCreatesIt) {
    EXPECT_EQ(SaveSystem::CarregarJogo(), std::nullopt);
    EXPECT_EQ(log_.lines(), (std::vector<LogLine>{{LogLevel::Warning, "Nenhum arquivo de salvamento encontrado."}}));
    // Loading must not create the file, nor leave anything else in the folder.
    EXPECT_EQ(dir_.names(), Names{});
    SaveSystem::SalvarJogo(kExample);
    EXPECT_EQ(SaveSystem::CarregarJogo(), kExample);
    EXPECT_EQ(dir_.names(), Names{"saveData.json"});
}

TEST_F(SaveSystemTest, SaveCreatesAMissingDataFolder) {
    // Two levels are missing here, so creating just the last folder would not be enough.
    Application::setDataFolder(dir_ / "deeper" / "zav");
    SaveSystem::forgetSettings();
    setKeys(kKey, kIv);
    SaveSystem::SalvarJogo(kExample);
    EXPECT_EQ(files::readText(dir_ / "deeper" / "zav" / "saveData.json"), kExampleFile);
}

TEST_F(SaveSystemTest, SameRecordTwiceGivesIdenticalFilesAndTheLastSaveWins) {
    SaveSystem::SalvarJogo(kExample);
    const std::string first = fileText();
    SaveSystem::SalvarJogo(kExample);
    // Key and IV are the same for both saves and nothing random goes into the file, so equal
    // records give equal bytes.
    EXPECT_EQ(fileText(), first);
    const SaveData next{151, 251, 100, 3, 2};
    SaveSystem::SalvarJogo(next);
    EXPECT_EQ(SaveSystem::CarregarJogo(), next);
}

TEST_F(SaveSystemTest, Int32LimitsRoundTripUnchanged) {
    const SaveData records[] = {
        {Int::max(), Int::max(), Int::max(), Int::max(), Int::max()},
        {Int::min(), Int::min(), Int::min(), Int::min(), Int::min()},
        {Int::min(), -1, 0, 1, Int::max()},
        {-150, -250, -100, -3, -1},
    };
    // Each record goes through the enciphered file and through the JSON text alone, so a failure
    // tells which of the two lost a value.
    for (const SaveData& r : records) {
        SaveSystem::SalvarJogo(r);
        EXPECT_EQ(SaveSystem::CarregarJogo(), r);
        EXPECT_EQ(SaveSystem::fromJson(SaveSystem::toJson(r)), r);
    }
}

TEST_F(SaveSystemTest, AFileWrittenWithAnotherKeyOrIvCannotBeRead) {
    SaveSystem::SalvarJogo(kExample);
    setKeys(kOtherKey, kIv);
    // With the wrong key the last block deciphers to noise, and its padding is what gives the
    // mistake away.
    EXPECT_EQ(errorOf<SaveFileError>([] { SaveSystem::CarregarJogo(); }), cannotRead() + "bad padding or wrong key" + keptAs());
    // Another IV garbles only the first block; the padding still checks, the text does not.
    setKeys(kKey, kOtherIv);
    const std::string otherIv = errorOf<SaveFileError>([] { SaveSystem::CarregarJogo(); });
    // Just the start of the message is compared, because the reason depends on what the garbled
    // first block happens to contain.
    EXPECT_EQ(otherIv.rfind(cannotRead(), 0), 0u) << otherIv;
    setKeys(kKey, kIv);
    // The failed loads left the save file itself in place: with the right key it reads as before.
    EXPECT_EQ(SaveSystem::CarregarJogo(), kExample);
}

TEST_F(SaveSystemTest, ABrokenFileCannotBeReadAndSaysWhy) {
    SaveSystem::SalvarJogo(kExample);
    const std::string good = fileText();
    std::string editedMiddle = good;
    // The swap between 'A' and 'B' makes sure the character really changes. Position 60 begins the
    // 16th group of 4, so it alters byte 45, which lies in the third cipher block.
    editedMiddle[60] = editedMiddle[60] == 'A' ? 'B' : 'A';
    struct Case {
        std::string text, why;
    };
    // The sizes follow from the good file of 152 characters: 148 characters are 37 groups, or 111
    // bytes, one short of 7 blocks, while 128 characters are 96 bytes, exactly 6 blocks, so that
    // cut gets past the size check and fails at the padding.
    const Case cases[] = {
        {good.substr(0, 148), "ciphertext of 111 bytes is not a whole number of 16-byte blocks"},
        {good.substr(0, 151), "bad Base64: length 151 is not a multiple of 4"},
        {good.substr(0, 128), "bad padding or wrong key"},  // whole blocks, but the last one is not the end
        {good + "\n", "bad Base64: length 153 is not a multiple of 4"},
        {"", "ciphertext of 0 bytes is not a whole number of 16-byte blocks"},
        {"this is not Base64!!", "bad Base64: invalid character at position 4"},
        {kExampleJson + ".", "bad Base64: invalid character at position 0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        put(file(), c.text);
        // Without this, the copy kept for the case before would hold a different text, and the new
        // copy would go to a numbered name that keptAs() does not expect.
        std::filesystem::remove(file().string() + ".unreadable");
        EXPECT_EQ(errorOf<SaveFileError>([] { SaveSystem::CarregarJogo(); }), cannotRead() + c.why + keptAs());
    }
    // A character changed by hand in the middle garbles two blocks: refused, whatever the reason.
    put(file(), editedMiddle);
    const std::string edited = errorOf<SaveFileError>([] { SaveSystem::CarregarJogo(); });
    EXPECT_EQ(edited.rfind(cannotRead(), 0), 0u) << edited;
    EXPECT_EQ(log_.lines(), (std::vector<LogLine>{{LogLevel::Info, "Jogo salvo com sucesso!"}}));  // nothing of its own
}

// The next save replaces an unreadable file, but what was in it is kept beside it first:
// saveData.json.unreadable, or the first free numbered name when that holds something else.
// Loading the same broken file again reuses its copy.
TEST_F(SaveSystemTest, AfterAnUnreadableFileTheNextSaveReplacesItAndACopyIsKept) {
    put(file(), "garbage");
    EXPECT_EQ(errorOf<SaveFileError>([] { SaveSystem::CarregarJogo(); }),
              cannotRead() + "bad Base64: length 7 is not a multiple of 4" + keptAs());
    // The second load finds a copy with the same content and names it again instead of making
    // ".unreadable.1".
    EXPECT_EQ(errorOf<SaveFileError>([] { SaveSystem::CarregarJogo(); }),
              cannotRead() + "bad Base64: length 7 is not a multiple of 4" + keptAs());
    SaveSystem::SalvarJogo(kExample);
    EXPECT_EQ(SaveSystem::CarregarJogo(), kExample);
    EXPECT_EQ(files::readText(file().string() + ".unreadable"), "garbage");

    put(file(), "trash");
    // Both ".unreadable" ("garbage") and ".unreadable.1" ("other") now hold something else than
    // "trash", so the copy must go on to number 2 and leave those two untouched.
    put(file().string() + ".unreadable.1", "other");
    EXPECT_EQ(errorOf<SaveFileError>([] { SaveSystem::CarregarJogo(); }),
              cannotRead() + "bad Base64: length 5 is not a multiple of 4" + keptAs(".unreadable.2"));
    EXPECT_EQ(files::readText(file().string() + ".unreadable.2"), "trash");
    EXPECT_EQ(files::readText(file().string() + ".unreadable"), "garbage");
    EXPECT_EQ(files::readText(file().string() + ".unreadable.1"), "other");
}

// A run that replaces the file without reading it first (`zav save write`) keeps it too.
TEST_F(SaveSystemTest, AFirstSaveOverAnUnreadableFileKeepsItWithAWarning) {
    SaveSystem::SalvarJogo(kExample);
    setKeys(kOtherKey, kIv);  // another build's file
    const std::string other = fileText();
    log_.clear();
    SaveSystem::SalvarJogo(kExample);
    EXPECT_EQ(files::readText(file().string() + ".unreadable"), other);
    // The warning about the kept copy comes first, then the usual message of a successful save.
    ASSERT_EQ(log_.lines().size(), 2u);
    EXPECT_EQ(log_.lines()[0].level, LogLevel::Warning);
    EXPECT_EQ(log_.lines()[0].text, "the save file " + file().string() +
                                        " cannot be read (bad padding or wrong key); it is kept as " + file().string() +
                                        ".unreadable before it is replaced");
    EXPECT_EQ(SaveSystem::CarregarJogo(), kExample);
    SaveSystem::SalvarJogo(kExample);  // a readable file is replaced without a copy
    EXPECT_FALSE(files::exists(file().string() + ".unreadable.1"));
}

// A save killed mid-write leaves ".saveData.json.tmp-PID-N"; the next load or save of that
// file removes it, unless its writer is still running. Other files are left alone.
TEST_F(SaveSystemTest, LeftoverTemporaryFilesGoAtTheNextLoadOrSave) {
    // This number is far above the process ids Linux hands out, so no running process can own the
    // file.
    const std::string dead = ".saveData.json.tmp-" + std::to_string(0x7ffffff0) + "-3";
    // This process is running, yet the file must go: being alive spares the files of other
    // processes, not leftovers under one's own id.
    const std::string mine = ".saveData.json.tmp-" + std::to_string(::getpid()) + "-9";
    const std::string alive = ".saveData.json.tmp-1-0";  // pid 1 runs for as long as the machine does
    // Near misses of the name pattern: another file's temporary, one without the leading dot, and
    // one whose process id is not a number.
    const Names others = {".prefs.json.tmp-99999999-0", "saveData.json.tmp-5-5", ".saveData.json.tmp-x-1"};
    for (const std::string& n : others) put(dir_ / n, "x");
    // Loading goes first, while there is no save file yet, so the clearing is shown to happen even
    // when there is nothing to load.
    for (bool viaSave : {false, true}) {
        SCOPED_TRACE(viaSave ? "save" : "load");
        // Planted again in each pass, since the pass before removed two of them.
        for (const std::string& n : {dead, mine, alive}) put(dir_ / n, "partial");
        if (viaSave)
            SaveSystem::SalvarJogo(kExample);
        else
            SaveSystem::CarregarJogo();
        EXPECT_FALSE(files::exists(dir_ / dead));
        EXPECT_FALSE(files::exists(dir_ / mine));
        EXPECT_TRUE(files::exists(dir_ / alive));
        for (const std::string& n : others) EXPECT_TRUE(files::exists(dir_ / n)) << n;
    }
}

TEST_F(SaveSystemTest, AFolderInPlaceOfTheFileCannotBeRead) {
    std::filesystem::create_directory(file());
    // The message ends after the system's reason, with no mention of a kept copy: there is no
    // content to copy.
    EXPECT_EQ(errorOf<SaveFileError>([] { SaveSystem::CarregarJogo(); }), cannotRead() + "Is a directory");
}

TEST_F(SaveSystemTest, WellEncipheredButWrongContentIsRefused) {
    struct Case {
        std::string json, why;
    };
    const Case cases[] = {
        {"\"just a text\"", "save record: not a JSON object"},
        {R"({"carteira":1,"extra":2})", "save record: unknown key \"extra\""},
        {"\xff\xfe{}", "deciphered text is not UTF-8 (wrong key or IV?)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.json);
        // Enciphered with the current key, so Base64, block size and padding are all in order and
        // the checks on the deciphered text are reached. The third case starts with 0xff, a byte
        // that never occurs in UTF-8.
        put(file(), SaveSystem::Criptografar(c.json));
        std::filesystem::remove(file().string() + ".unreadable");
        EXPECT_EQ(errorOf<SaveFileError>([] { SaveSystem::CarregarJogo(); }), cannotRead() + c.why + keptAs());
    }
    put(file(), SaveSystem::Criptografar("not json"));
    EXPECT_EQ(errorOf<SaveFileError>([] { SaveSystem::CarregarJogo(); }).rfind(cannotRead() + "save record: not valid JSON: ", 0),
              0u);
}

TEST_F(SaveSystemTest, AByteOrderMarkBeforeTheJsonIsSkipped) {
    put(file(), SaveSystem::Criptografar("\xEF\xBB\xBF" + kExampleJson));
    EXPECT_EQ(SaveSystem::CarregarJogo(), kExample);
    // The literal is split in two because a hex escape takes in as many hex digits as follow:
    // "\xBFabc" would be read as one oversized escape.
    EXPECT_EQ(SaveSystem::Descriptografar(SaveSystem::Criptografar("\xEF\xBB\xBF" "abc")), "abc");
}

TEST_F(SaveSystemTest, FailedSaveIntoAnUnwritableFolderThrows) {
    put(dir_ / "plain-file", "x");
    Application::setDataFolder(dir_ / "plain-file" / "zav");  // root ignores chmod, not this
    SaveSystem::forgetSettings();
    // The path leads through a plain file as if it were a folder, so the system refuses it with
    // "Not a directory".
    const std::string path = (dir_ / "plain-file" / "zav" / "saveData.json").string();
    const std::string message = errorOf<SaveFileError>([] { SaveSystem::SalvarJogo(kExample); });
    EXPECT_EQ(message.rfind("cannot write save file " + path + ": ", 0), 0u) << message;
    EXPECT_NE(message.find("Not a directory"), std::string::npos) << message;
    EXPECT_EQ(dir_.names(), Names{"plain-file"});
    EXPECT_FALSE(log_.contains("Jogo salvo com sucesso!"));
}

TEST_F(SaveSystemTest, FailedSaveOnAFullDiskLeavesTheOldFileWhole) {
    SaveSystem::SalvarJogo(kExample);
    log_.clear();
    const SaveData next{999, 1000, 1, 4, 5};
    // The new record is 98 bytes of JSON, padded to 112 and encoded as 152 characters, so a disk
    // with room for 151 still fails, on the very last byte.
    for (std::size_t capacity : {0, 1, 100, 151}) {
        SCOPED_TRACE(capacity);
        files::FullDisk disk(capacity);
        // The layer lasts for one pass of the loop, so the reads and the last save below work on
        // the real disk again.
        files::ScopedFileLayer seam(disk);
        EXPECT_EQ(errorOf<SaveFileError>([&] { SaveSystem::SalvarJogo(next); }),
                  "cannot write save file " + file().string() + ": No space left on device");
    }
    EXPECT_EQ(fileText(), kExampleFile);
    EXPECT_EQ(SaveSystem::CarregarJogo(), kExample);
    EXPECT_EQ(dir_.names(), Names{"saveData.json"});  // no temporary file left
    EXPECT_EQ(log_.lines(), std::vector<LogLine>{});
    SaveSystem::SalvarJogo(next);  // with room again
    EXPECT_EQ(SaveSystem::CarregarJogo(), next);
}

TEST_F(SaveSystemTest, KeyAndIvSettingsMustHaveTheirLengthAndCharacters) {
    const std::string keyRule = "settings.saveKey must be 32 ASCII letters and digits";
    const std::string ivRule = "settings.saveIv must be 16 ASCII digits";
    struct Case {
        std::string key, iv, message;
    };
    const Case cases[] = {
        {kKey.substr(0, 31), kIv, keyRule},
        {kKey + "p", kIv, keyRule},
        {kKey.substr(0, 31) + "-", kIv, keyRule},
        {kKey.substr(0, 31) + " ", kIv, keyRule},
        {kKey.substr(0, 30) + "\xc3\xa9", kIv, keyRule},  // 32 bytes, but "é" is not ASCII
        {kKey, kIv.substr(0, 15), ivRule},
        {kKey, kIv + "7", ivRule},
        {kKey, "123456789012345a", ivRule},
        {"", "", keyRule},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key + " / " + c.iv);
        setKeys(c.key, c.iv);
        EXPECT_EQ(errorOf([] { SaveSystem::SalvarJogo(kExample); }), c.message);
        // There is no save file here, yet loading reports the bad setting and not the absent file:
        // the settings are checked first.
        EXPECT_EQ(errorOf([] { SaveSystem::CarregarJogo(); }), c.message);
        EXPECT_EQ(errorOf([] { SaveSystem::Criptografar("x"); }), c.message);
    }
    EXPECT_EQ(dir_.names(), Names{});
}

TEST_F(SaveSystemTest, AMissingSettingIsNamed) {
    // A valid IV is given, so the message can be about the key alone.
    Application::setBuildSettings({{"saveIv", kIv}});
    SaveSystem::forgetSettings();
    EXPECT_EQ(errorOf([] { SaveSystem::SalvarJogo(kExample); }),
              "build setting settings.saveKey is missing from content/project.json or is not a text");
}

TEST_F(SaveSystemTest, KeyAndIvAreReadOnceAndAFailureIsNotKept) {
    setKeys(kKey.substr(1), kIv);
    EXPECT_THROW(SaveSystem::SalvarJogo(kExample), std::runtime_error);
    // Set directly and not through setKeys(), which would also forget what was read and hide
    // whether the failed attempt had been remembered.
    Application::setBuildSettings({{"saveKey", kKey}, {"saveIv", kIv}});  // corrected, no reset
    SaveSystem::SalvarJogo(kExample);
    EXPECT_EQ(fileText(), kExampleFile);
    Application::setBuildSettings({{"saveKey", kOtherKey}, {"saveIv", kOtherIv}});  // ignored from now on
    SaveSystem::SalvarJogo(kExample);
    EXPECT_EQ(fileText(), kExampleFile);
    SaveSystem::forgetSettings();
    SaveSystem::SalvarJogo(kExample);
    // The other key and IV take effect only now, after the forgetting, and give different bytes
    // for the same record.
    EXPECT_NE(fileText(), kExampleFile);
}

TEST_F(SaveSystemTest, ReaderAcceptsWhitespaceAnyOrderAndMissingKeys) {
    // A key that is not given leaves its field at zero, so even an empty object is a valid record.
    EXPECT_EQ(SaveSystem::fromJson("{}"), SaveData{});
    EXPECT_EQ(SaveSystem::fromJson(R"({"carteira": 500})"), (SaveData{500, 0, 0, 0, 0}));
    EXPECT_EQ(SaveSystem::fromJson("  {\n \"saltosMortaisRealizados\" : 1,\t\"carteira\":-0,\n\"dancasRealizadas\":3}\n"),
              (SaveData{0, 0, 0, 3, 1}));
    EXPECT_EQ(SaveSystem::fromJson(R"({"carteira":-2147483648,"totalGanho":2147483647})"),
              (SaveData{Int::min(), Int::max(), 0, 0, 0}));
}

TEST_F(SaveSystemTest, ReaderRefusesWhatIsNotAnIntRecord) {
    // The messages repeat the number as it is written, "1e2" and not 100, and all 23 digits of the
    // one too big for 64 bits, so the reader has to keep the original text of a number. 2147483648
    // and -2147483649 are the first values outside the range on either side. Keys are matched by
    // case, and a repeated key is refused rather than letting the last one win.
    const std::pair<std::string, std::string> cases[] = {
        {R"({"carteira":1.5})", R"("carteira" must be an integer, not a number with a fraction or exponent (1.5))"},
        {R"({"carteira":1.0})", R"("carteira" must be an integer, not a number with a fraction or exponent (1.0))"},
        {R"({"carteira":1e2})", R"("carteira" must be an integer, not a number with a fraction or exponent (1e2))"},
        {R"({"carteira":2147483648})", R"("carteira" is 2147483648, outside the 32-bit integer range)"},
        {R"({"totalGasto":-2147483649})", R"("totalGasto" is -2147483649, outside the 32-bit integer range)"},
        {R"({"carteira":18446744073709551615})", R"("carteira" is 18446744073709551615, outside the 32-bit integer range)"},
        {R"({"carteira":99999999999999999999999})", R"("carteira" is 99999999999999999999999, outside the 32-bit integer range)"},
        {R"({"carteira":"150"})", R"("carteira" must be an integer, not a text)"},
        {R"({"carteira":true})", R"("carteira" must be an integer, not true or false)"},
        {R"({"carteira":null})", R"("carteira" must be an integer, not null)"},
        {R"({"carteira":[1]})", R"("carteira" must be an integer, not an array)"},
        {R"({"carteira":{"a":1}})", R"("carteira" must be an integer, not an object)"},
        {R"({"carteira":1,"carteira":2})", R"(key "carteira" is given twice)"},
        {R"({"Carteira":1})", R"(unknown key "Carteira")"},
        {R"([1,2,3,4,5])", "not a JSON object"},
        {"150", "not a JSON object"},
        {R"("text")", "not a JSON object"},
    };
    for (const auto& [json, why] : cases) {
        SCOPED_TRACE(json);
        // This is the reader's own exception type; CarregarJogo gives the same text as the reason
        // inside a SaveFileError.
        EXPECT_EQ(errorOf<SaveDataFormatError>([&] { SaveSystem::fromJson(json); }), "save record: " + why);
    }
    // Bad JSON: the reader's own text follows where it went wrong (its wording is the library's).
    const std::pair<std::string, std::string> syntax[] = {
        {"", "line 1, column 1: "},
        {"{\n\"carteira\":1} {}", "line 2, column 15: "},
        {R"({"carteira":01})", "line 1, column 14: "},
        {R"({"carteira":1,})", "line 1, column 15: "},
        {R"({"carteira":1)", "line 1, column 14: "},
    };
    for (const auto& [json, where] : syntax) {
        SCOPED_TRACE(json);
        const std::string message = errorOf<SaveDataFormatError>([&] { SaveSystem::fromJson(json); });
        EXPECT_EQ(message.rfind("save record: not valid JSON: parse error at " + where, 0), 0u) << message;
    }
}

}  // namespace
}  // namespace zav
