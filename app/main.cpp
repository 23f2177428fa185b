/*
 * Hands the arguments to zav::cli::main and returns its result as exit status.
 */
#include "app/cli/Cli.h"

int main(int argc, char** argv) { return zav::cli::main(argc, argv); }
