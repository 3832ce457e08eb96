// One installation and its uninstallation through the registered command, on the in-memory
// system, built from arbitrary bytes: the names Setup.ini configures, the code page, the chosen
// shortcuts and where the user's special folders lie. Shared by a seeded unit test and a fuzzer.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

namespace ql {

// Runs the case that the bytes describe. Returns "" when the invariant holds: the run either
// completed with an uninstall entry whose command removes every file, link and key the run made
// (the folder and the pending deletion of the temporary copy aside), or it stopped with a message
// and the uninstaller started in its folder removes what it wrote; nothing else is touched.
// Otherwise a description of the case and of what broke.
std::string RunRoundTripCase(const uint8_t* data, size_t size);

}  // namespace ql
