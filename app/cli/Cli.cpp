#include "app/cli/Cli.h"

#include <cstdio>

namespace zav::cli {
int main(int, char**) {
    std::puts("zav: not ready yet");
    return 1;
}
}  // namespace zav::cli
