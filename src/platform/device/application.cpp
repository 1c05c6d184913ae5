/*
 * Checks an address, records it in the trail and hands it to the device's opener, and also passes
 * on the request to quit. OpenURL lets CheckOpenAddress decide first, so a refused address reaches
 * only the log, in the escaped form Printable gives it. Spawn comes last and does not wait for the
 * opener to finish.
 */
#include "platform/device/application.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

#if defined(__EMSCRIPTEN__)
#include <emscripten.h>
#endif

#include <cctype>
#include <cerrno>
#include <cstring>
#include <thread>

#include "platform/engine/log.h"
#include "platform/engine/trail.h"
#include "platform/engine/world.h"

extern char** environ;

namespace freeride {
namespace {

constexpr size_t kMaxAddressLength = 2048;

// The address as it may appear in a log line: no control bytes that could end or forge a line.
std::string Printable(std::string_view s) {
  // Works on at most the first 200 bytes; a newline comes out as the four characters \x0a.
  std::string out;
  for (unsigned char c : s.substr(0, 200)) {
    if (c < 0x20 || c >= 0x7f) {
      out += fmt::format("\\x{:02x}", c);
    } else {
      out += static_cast<char>(c);
    }
  }
  if (s.size() > 200) out += "...";
  return out;
}

#if defined(__EMSCRIPTEN__)
// In the page the browser opens it, in a tab of its own.
void Spawn(const std::string&, const std::string& address) {
  EM_ASM({ window.open(UTF8ToString($0), '_blank', 'noopener'); }, address.c_str());
}
#else
// Starts `program` with `address` as its only argument, detached from our standard streams (the trail
// may be on stdout). A thread reaps it so no zombie is left.
void Spawn(const std::string& program, const std::string& address) {
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  for (int fd = 0; fd <= 2; ++fd) posix_spawn_file_actions_addopen(&actions, fd, "/dev/null", O_RDWR, 0);
  // argv needs writable character pointers, so these copies must live until the spawn call
  // returns.
  std::string arg0 = program;
  std::string arg1 = address;
  char* argv[] = {arg0.data(), arg1.data(), nullptr};
  pid_t pid = 0;
  // The error number is the return value, not errno, which is why rc goes to strerror.
  int rc = posix_spawnp(&pid, program.c_str(), &actions, nullptr, argv, environ);
  posix_spawn_file_actions_destroy(&actions);
  if (rc != 0) {
    Log::Warning("Could not start '{}' to open the address: {}", Printable(program), std::strerror(rc));
    return;
  }
  // The thread takes pid by value because it outlives this call. waitpid is repeated when a signal
  // interrupts it, since giving up then would leave the child unreaped.
  std::thread([pid] {
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
  }).detach();
}
#endif

}  // namespace

std::string Application::CheckOpenAddress(std::string_view address) {
  if (address.empty()) return "the address is empty";
  if (address.size() > kMaxAddressLength) return "the address is too long";
  // With no colon the scheme stays empty and is refused below, so colon is a real position by the
  // time rest is cut.
  size_t colon = address.find(':');
  std::string scheme;
  if (colon != std::string_view::npos)
    for (char c : address.substr(0, colon))
      scheme += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  if (scheme != "https" && scheme != "http" && scheme != "market")
    return "only https:, http: and market: addresses are opened";
  // Order matters: strchr also matches the terminating zero, so a zero byte must be caught as a
  // control character first. The byte quoted in the last message is therefore printable, and
  // OpenURL can log the reason unescaped.
  for (unsigned char c : address) {
    if (c == ' ') return "the address contains whitespace";
    if (c < 0x20 || c == 0x7f) return "the address contains a control character";
    if (c >= 0x80) return "the address contains a non-ASCII character (percent-encode it)";
    if (std::strchr(";|&$`<>\\'\"", c))
      return fmt::format("the address contains the character '{}'", char(c));
  }
  std::string_view rest = address.substr(colon + 1);
  if (scheme == "market") {
    if (rest.empty()) return "the address has nothing after its scheme";
  } else if (rest.size() < 3 || rest.substr(0, 2) != "//" || rest[2] == '/') {
    return "the address has no host";
  }
  return {};
}

bool Application::OpenURL(std::string_view address) {
  std::string why = CheckOpenAddress(address);
  if (!why.empty()) {
    Log::Warning("Refused to open the address '{}': {}", Printable(address), why);
    return false;
  }
  std::string url(address);
  Trail::Emit("url " + url);
  std::string opener = Device::UrlOpener();
  // The result stays true without an opener or when the spawn fails: it means accepted, not shown.
  if (!opener.empty()) Spawn(opener, url);
  return true;
}

void Application::Quit() {
  World& world = World::Get();
  // A repeated call returns here, before a second trail line is written.
  if (world.quitRequested()) return;
  Trail::Emit("quit");
  world.RequestQuit();
}

}  // namespace freeride
