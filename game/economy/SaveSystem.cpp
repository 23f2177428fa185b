#include "game/economy/SaveSystem.h"

#include <array>
#include <charconv>
#include <cstdint>
#include <limits>
#include <string>
#include <system_error>

#include <nlohmann/json.hpp>

#include "engine/core/Application.h"
#include "engine/core/Log.h"
#include "engine/io/Files.h"
#include "platform/crypto/Base64.h"
#include "platform/crypto/Cipher.h"

namespace zav {
namespace {

// The five fields in file order; the writer and the reader both walk this table.
struct Campo {
    std::string_view nome;
    std::int32_t SaveData::*valor;
};
constexpr std::array<Campo, 5> kCampos{{
    {"carteira", &SaveData::carteira},
    {"totalGanho", &SaveData::totalGanho},
    {"totalGasto", &SaveData::totalGasto},
    {"dancasRealizadas", &SaveData::dancasRealizadas},
    {"saltosMortaisRealizados", &SaveData::saltosMortaisRealizados},
}};

struct Chaves {
    std::string chave;  // 32 bytes: AES-256
    std::string iv;     // 16 bytes
};

// The values formed on first use; reset only by tests.
std::optional<std::filesystem::path>& caminhoCache() {
    static std::optional<std::filesystem::path> caminho;
    return caminho;
}
std::optional<Chaves>& chavesCache() {
    static std::optional<Chaves> chaves;
    return chaves;
}
// Whether the file at the path was seen readable this run, or an unreadable one was kept
// aside: until then the first save checks what it is about to replace.
bool& arquivoConferido() {
    static bool conferido = false;
    return conferido;
}

bool isAsciiDigit(char c) { return c >= '0' && c <= '9'; }
bool isAsciiLetterOrDigit(char c) { return isAsciiDigit(c) || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

std::string setting(const std::string& name, std::size_t length, bool (*allowed)(char), const char* rule) {
    std::string text = Application::buildSetting(name);
    bool ok = text.size() == length;
    for (char c : text) ok = ok && allowed(c);
    if (!ok) throw std::runtime_error("settings." + name + " must be " + std::to_string(length) + " " + rule);
    return text;
}

// Not cached on failure: a corrected setting is picked up by the next call.
const Chaves& chaves() {
    auto& cache = chavesCache();
    if (!cache) {
        Chaves c;
        c.chave = setting("saveKey", 32, isAsciiLetterOrDigit, "ASCII letters and digits");
        c.iv = setting("saveIv", 16, isAsciiDigit, "ASCII digits");
        cache = std::move(c);
    }
    return *cache;
}

// True when `text` is well-formed UTF-8 (no overlong forms, surrogates or values past U+10FFFF).
bool isUtf8(std::string_view text) {
    std::size_t i = 0;
    while (i < text.size()) {
        const auto b = static_cast<unsigned char>(text[i]);
        std::size_t n;
        std::uint32_t cp;
        if (b < 0x80) { ++i; continue; }
        if (b >= 0xC2 && b <= 0xDF) { n = 1; cp = b & 0x1Fu; }
        else if (b >= 0xE0 && b <= 0xEF) { n = 2; cp = b & 0x0Fu; }
        else if (b >= 0xF0 && b <= 0xF4) { n = 3; cp = b & 0x07u; }
        else return false;
        if (i + n >= text.size()) return false;  // cut short
        for (std::size_t k = 1; k <= n; ++k) {
            const auto c = static_cast<unsigned char>(text[i + k]);
            if ((c & 0xC0) != 0x80) return false;
            cp = (cp << 6) | (c & 0x3Fu);
        }
        if ((n == 2 && cp < 0x800) || (n == 3 && cp < 0x10000) || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
            return false;
        i += n + 1;
    }
    return true;
}

// A SAX reader: sees every token, so it can refuse duplicates and non-integers that a
// parsed document would hide (a repeated key keeps its last value; 3000000000 fits uint64).
class LeitorSaveData : public nlohmann::json_sax<nlohmann::json> {
public:
    SaveData dados;

    bool start_object(std::size_t) override {
        if (depth_++ > 0) valueIsNot("an object");
        return true;
    }
    bool end_object() override {
        --depth_;
        return true;
    }
    bool key(string_t& k) override {
        for (std::size_t i = 0; i < kCampos.size(); ++i)
            if (kCampos[i].nome == k) {
                if (seen_[i]) fail("key \"" + k + "\" is given twice");
                seen_[i] = true;
                campo_ = &kCampos[i];
                return true;
            }
        fail("unknown key \"" + k + "\"");
    }
    bool number_integer(number_integer_t v) override { return store(v, std::to_string(v)); }
    bool number_unsigned(number_unsigned_t v) override {
        // Anything above INT64_MAX is out of range anyway; clamp so store() reports it.
        return store(v > static_cast<number_unsigned_t>(std::numeric_limits<std::int64_t>::max())
                         ? std::numeric_limits<std::int64_t>::max()
                         : static_cast<std::int64_t>(v),
                     std::to_string(v));
    }
    bool number_float(number_float_t, const string_t& literal) override {
        // The parser also hands over integers too long for 64 bits as floats.
        if (literal.find_first_of(".eE") == string_t::npos) outOfRange(literal);
        valueIsNot("a number with a fraction or exponent (" + literal + ")");
    }
    bool null() override { valueIsNot("null"); }
    bool boolean(bool) override { valueIsNot("true or false"); }
    bool string(string_t&) override { valueIsNot("a text"); }
    bool binary(binary_t&) override { valueIsNot("binary data"); }
    bool start_array(std::size_t) override { valueIsNot("an array"); }
    bool end_array() override { return true; }
    bool parse_error(std::size_t, const std::string&, const nlohmann::json::exception& ex) override {
        // ex.what() is "[json.exception.parse_error.101] parse error at line 1, column 5: ...".
        std::string what = ex.what();
        if (auto p = what.find("] "); p != std::string::npos) what.erase(0, p + 2);
        fail("not valid JSON: " + what);
    }

private:
    int depth_ = 0;
    const Campo* campo_ = nullptr;
    std::array<bool, kCampos.size()> seen_{};

    [[noreturn]] static void fail(const std::string& why) { throw SaveDataFormatError("save record: " + why); }
    // The field a value is for. Nested objects and arrays are refused as they start, so a
    // value comes either after a key of the record or alone at the top level.
    const Campo& campo() const {
        if (depth_ == 0 || !campo_) fail("not a JSON object");
        return *campo_;
    }
    std::string nome() const { return "\"" + std::string(campo().nome) + "\""; }
    [[noreturn]] void valueIsNot(const std::string& what) { fail(nome() + " must be an integer, not " + what); }
    [[noreturn]] void outOfRange(const std::string& literal) {
        fail(nome() + " is " + literal + ", outside the 32-bit integer range");
    }
    bool store(std::int64_t v, const std::string& literal) {
        const Campo& c = campo();
        if (v < std::numeric_limits<std::int32_t>::min() || v > std::numeric_limits<std::int32_t>::max())
            outOfRange(literal);
        dados.*(c.valor) = static_cast<std::int32_t>(v);
        return true;
    }
};

}  // namespace

const std::filesystem::path& SaveSystem::caminhoArquivo() {
    auto& cache = caminhoCache();
    if (!cache) cache = Application::dataFolder() / "saveData.json";
    return *cache;
}

void SaveSystem::forgetSettings() {
    caminhoCache().reset();
    chavesCache().reset();
    arquivoConferido() = false;
}

std::filesystem::path SaveSystem::guardarIlegivel(const std::string& texto) {
    const auto& caminho = caminhoArquivo();
    // saveData.json.unreadable, then .unreadable.1, .2, ...; a copy already kept with the
    // same bytes is reused, so loading the same broken file again makes no new copy.
    for (int n = 0; n < 1000; ++n) {
        std::filesystem::path copia = caminho;
        copia += n == 0 ? std::string(".unreadable") : ".unreadable." + std::to_string(n);
        if (files::exists(copia)) {
            if (std::filesystem::is_regular_file(copia) && files::readText(copia) == texto) return copia;
            continue;
        }
        files::writeFileAtomically(copia, texto);
        return copia;
    }
    throw std::runtime_error("every name for a copy is taken");
}

namespace {

// The record's JSON into `json`, reusing its storage.
void escreverJson(const SaveData& dados, std::string& json) {
    json.assign(1, '{');
    for (const Campo& campo : kCampos) {
        if (json.size() > 1) json += ',';
        json += '"';
        json += campo.nome;
        json += "\":";
        char digits[16];
        const auto end = std::to_chars(digits, digits + sizeof digits, dados.*(campo.valor)).ptr;
        json.append(digits, end);
    }
    json += '}';
}

// What a save builds, kept from one save to the next so that a save in a busy frame allocates
// nothing once they have grown (main thread only, like the rest of the service).
struct Buffers {
    std::string json, cifra, texto;
    Buffers() {
        // Room for the longest record: five keys and five 11-character numbers, enciphered and encoded.
        json.reserve(256);
        cifra.reserve(256 + 16);
        texto.reserve(384);
    }
};
Buffers& buffers() {
    static Buffers b;
    return b;
}

}  // namespace

std::string SaveSystem::toJson(const SaveData& dados) {
    std::string json;
    escreverJson(dados, json);
    return json;
}

SaveData SaveSystem::fromJson(std::string_view json) {
    LeitorSaveData leitor;
    nlohmann::json::sax_parse(json, &leitor);
    return leitor.dados;
}

std::string SaveSystem::Criptografar(std::string_view texto) {
    const Chaves& c = chaves();
    return base64::encode(crypto::encryptAes256Cbc(texto, c.chave, c.iv));
}

std::string SaveSystem::Descriptografar(std::string_view textoCriptografado) {
    const Chaves& c = chaves();
    std::string texto = crypto::decryptAes256Cbc(base64::decode(textoCriptografado), c.chave, c.iv);
    if (texto.starts_with("\xEF\xBB\xBF")) texto.erase(0, 3);  // a byte-order mark is skipped
    // Another IV garbles the first block but leaves the padding valid: this is where it shows.
    if (!isUtf8(texto)) throw std::runtime_error("deciphered text is not UTF-8 (wrong key or IV?)");
    return texto;
}

void SaveSystem::SalvarJogo(const SaveData& dados) {
    // Serialised, enciphered and encoded in buffers kept between saves: after the first save
    // of a run, a save allocates nothing unless it fails.
    Buffers& b = buffers();
    const Chaves& c = chaves();
    escreverJson(dados, b.json);
    crypto::encryptAes256Cbc(b.json, c.chave, c.iv, b.cifra);
    base64::encode(b.cifra, b.texto);
    const std::string& texto = b.texto;
    const auto& caminho = caminhoArquivo();
    try {
        Application::ensureDataFolder();
        files::removeLeftoverTemporaries(caminho);
        if (!arquivoConferido()) manterIlegivelAntesDeSubstituir();
        files::writeFileAtomically(caminho, texto);
        arquivoConferido() = true;
    } catch (const std::system_error& e) {
        throw SaveFileError("cannot write save file " + caminho.string() + ": " + e.code().message());
    } catch (const std::exception& e) {
        throw SaveFileError("cannot write save file " + caminho.string() + ": " + e.what());
    }
    log::info("Jogo salvo com sucesso!");
}

std::optional<SaveData> SaveSystem::CarregarJogo() {
    chaves();  // a bad key or IV setting is a set-up error, reported as such before the file
    const auto& caminho = caminhoArquivo();
    auto cannotRead = [&](const std::string& why) {
        return SaveFileError("cannot read save file " + caminho.string() + ": " + why);
    };
    std::string texto;
    try {
        files::removeLeftoverTemporaries(caminho);
        if (!files::exists(caminho)) {
            log::warning("Nenhum arquivo de salvamento encontrado.");
            arquivoConferido() = true;
            return std::nullopt;
        }
        texto = files::readText(caminho);
    } catch (const std::system_error& e) {
        throw cannotRead(e.code().message());
    }
    std::optional<SaveData> dados;
    try {
        dados = fromJson(Descriptografar(texto));
    } catch (const std::exception& e) {
        // The next save replaces the file; keep what cannot be read here (another build's key,
        // a hand edit) beside it first, and say where.
        std::string why = e.what();
        try {
            why += "; the file is kept as " + guardarIlegivel(texto).string();
            arquivoConferido() = true;
        } catch (const std::system_error& copia) {
            why += "; no copy of it could be kept: " + copia.code().message();
        } catch (const std::exception& copia) {
            why += std::string("; no copy of it could be kept: ") + copia.what();
        }
        throw cannotRead(why);
    }
    arquivoConferido() = true;
    return dados;
}

void SaveSystem::manterIlegivelAntesDeSubstituir() {
    const auto& caminho = caminhoArquivo();
    if (!files::exists(caminho) || !std::filesystem::is_regular_file(caminho)) return;
    const std::string texto = files::readText(caminho);
    try {
        fromJson(Descriptografar(texto));
        return;
    } catch (const std::exception& e) {
        log::warning("the save file " + caminho.string() + " cannot be read (" + e.what() + "); it is kept as " +
                     guardarIlegivel(texto).string() + " before it is replaced");
    }
}

}  // namespace zav
