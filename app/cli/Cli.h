#pragma once

namespace zav::cli {
// The `zav` program: returns the process exit code.
int main(int argc, char** argv);
}
