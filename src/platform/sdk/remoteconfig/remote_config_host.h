// What the freeride host needs of remote configuration: the source chosen on its command line, and the
// session scripts' `remote` commands, which act on the simulated service (the outside world, so both
// outlive the host's `restart`).
#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace freeride::RemoteConfigHost {

// --remote-config VALUE: "simulator", an https:// address (http:// only to a loopback host) or a JSON
// file path, relative to `cwd`. Takes effect for every World created after the call. False, with a
// message for the user, when the value is refused.
bool SelectSource(std::string_view value, const std::filesystem::path& cwd, std::string* error);
// Back to the settings' choice (assets/settings.json "remoteConfig.source"; the simulator without one).
void ClearSourceOverride();

// Starts a session: the simulator publishes `assetsDir`/remote-config.json and its switches are off.
// Call once per `run`, not on `restart`.
void BeginSession(const std::filesystem::path& assetsDir);

// One script line's tokens after "remote": `set KEY VALUE`, `unset KEY`, `fail on|off`. False with a
// message for a malformed line.
bool RunScriptCommand(const std::vector<std::string>& args, std::string* error);

}  // namespace freeride::RemoteConfigHost
