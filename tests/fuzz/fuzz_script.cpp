// Run scripts (`zav run --script`): a bad line is a ScriptError naming the line.
#include "FuzzSupport.h"
#include "app/cli/Script.h"

using namespace zav;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    try {
        cli::Script s = cli::parseScript(fuzz::text(data, size), "fuzz.txt");
        for (auto& l : s.lines) FUZZ_CHECK(l.line >= 1);
    } catch (const cli::ScriptError&) {
    }
    return 0;
}
