// The freeride command line: subcommands, exit codes and the data directory rules.
#pragma once

namespace freeride {

// Exit status: 0 success, 1 a failed expectation, 2 bad arguments or a bad script.
int HostMain(int argc, char** argv);

}  // namespace freeride
