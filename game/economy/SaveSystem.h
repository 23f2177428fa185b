#pragma once
// The save service: one file, DATA/saveData.json, holding the Base64 text of the
// AES-256-CBC (PKCS #7) ciphertext of the record's compact JSON, e.g.
//   {"carteira":150,"totalGanho":250,"totalGasto":100,"dancasRealizadas":3,"saltosMortaisRealizados":1}
// Key and IV are the build settings settings.saveKey (32 ASCII letters and digits) and
// settings.saveIv (16 ASCII digits), read on first use; the same IV for every write, so the
// same record always gives the same file. Main thread only; nothing is cached between calls
// except the path, key and IV.
//
// Reading JSON (fromJson, and so every load) is strict where a wrong value could slip through:
// - the text is one JSON object; whitespace between tokens is allowed (a hand-typed record);
// - a key that is not one of the five, or a key given twice, is an error (catches typos);
// - a missing key keeps 0 (a file this game wrote always has all five, and a partial record
//   typed for `zav save write` means "the rest are 0");
// - every value is a JSON integer within int32; a fraction, exponent, text, true/false, null,
//   or an out-of-range number is an error, never rounded or truncated.
#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

#include "game/economy/SaveData.h"

namespace zav {

// A save or load that failed: "cannot read save file DIR/saveData.json: bad Base64: ..." or
// "cannot write save file DIR/saveData.json: No space left on device".
class SaveFileError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// A JSON text that is not a valid SaveData record; the message says which key and why.
class SaveDataFormatError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class SaveSystem {
public:
    SaveSystem() = delete;

    // Writes the whole record, replacing the file atomically: a failed save throws
    // SaveFileError and leaves the previous file whole. Logs "Jogo salvo com sucesso!".
    // Temporary files left by a killed save are removed first, on a load too. A file that
    // cannot be read is never lost: the load that finds it keeps a copy (see guardarIlegivel)
    // and names it in its error.
    static void SalvarJogo(const SaveData& dados);
    // The saved record; none (and the warning "Nenhum arquivo de salvamento encontrado.")
    // when there is no file. A file that cannot be read or deciphered throws SaveFileError.
    static std::optional<SaveData> CarregarJogo();

    // Text -> Base64 of its ciphertext, and back. Descriptografar throws the platform's
    // Base64Error or CipherError, or std::runtime_error for text that is not UTF-8.
    static std::string Criptografar(std::string_view texto);
    static std::string Descriptografar(std::string_view textoCriptografado);

    // The compact JSON of a record, byte-exact as written in the file.
    static std::string toJson(const SaveData& dados);
    // The strict reader described above; throws SaveDataFormatError. `zav save write JSON`
    // validates its argument with it: SalvarJogo(fromJson(json)).
    static SaveData fromJson(std::string_view json);

    // DATA/saveData.json, the data folder as it was at first use.
    static const std::filesystem::path& caminhoArquivo();

    // Forgets the path, key and IV, so the next call reads the data folder and the build
    // settings again (a new run of the runner or the player, a test).
    static void forgetSettings();

private:
    // Keeps an unreadable save file's text beside it, as saveData.json.unreadable or, when
    // that holds something else, saveData.json.unreadable.N; returns the name used.
    static std::filesystem::path guardarIlegivel(const std::string& texto);

    // Before the first replacement in a run that has not read the file (`zav save write`):
    // an unreadable file there is kept beside it, with a warning.
    static void manterIlegivelAntesDeSubstituir();
};

}  // namespace zav
