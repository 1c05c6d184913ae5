/*
 * Turns the host's command line and script lines into calls on two targets: the service's source
 * override, which a service reads when it is constructed, and the simulator shared through the
 * outside world. Script commands change only the simulator, so a running game sees them at its
 * next fetch from it.
 */
#include "platform/sdk/remoteconfig/remote_config_host.h"

#include "platform/sdk/remoteconfig/remote_config_service.h"
#include "platform/sdk/remoteconfig/remote_config_simulator.h"

namespace freeride::RemoteConfigHost {

bool SelectSource(std::string_view value, const std::filesystem::path& cwd, std::string* error) {
  std::string why;
  // A refused value returns before the override is touched, so an earlier choice stays in force.
  auto choice = RemoteConfigSourceChoice::Parse(value, cwd, &why);
  if (!choice) {
    if (error) *error = "--remote-config: " + why;
    return false;
  }
  RemoteConfigService::SetSourceOverride(*choice);
  return true;
}

void ClearSourceOverride() {
  RemoteConfigService::SetSourceOverride(std::nullopt);
}

void BeginSession(const std::filesystem::path& assetsDir) {
  auto& sim = *RemoteConfigSimulator::Instance();
  // Reset must come first: it clears the seeded mark, without which SeedFrom would return at once
  // and keep the previous session's values.
  sim.Reset();
  sim.SeedFrom(assetsDir);
}

bool RunScriptCommand(const std::vector<std::string>& args, std::string* error) {
  auto fail = [&](const char* why) {
    if (error) *error = why;
    return false;
  };
  auto& sim = *RemoteConfigSimulator::Instance();
  if (args.empty()) return fail("remote: expected set, unset or fail");
  const std::string& verb = args[0];
  if (verb == "set") {
    if (args.size() != 3 || args[1].empty()) return fail("remote set: expected KEY VALUE");
    sim.Set(args[1], args[2]);
    return true;
  }
  if (verb == "unset") {
    if (args.size() != 2 || args[1].empty()) return fail("remote unset: expected KEY");
    sim.Unset(args[1]);
    return true;
  }
  if (verb == "fail") {
    if (args.size() != 2 || (args[1] != "on" && args[1] != "off"))
      return fail("remote fail: expected on or off");
    sim.SetFail(args[1] == "on");
    return true;
  }
  return fail("remote: expected set, unset or fail");
}

}  // namespace freeride::RemoteConfigHost
