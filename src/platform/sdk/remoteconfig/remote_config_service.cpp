#include "platform/sdk/remoteconfig/remote_config_service.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cfloat>
#include <climits>
#include <cmath>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <mutex>
#include <set>
#include <thread>

#include "platform/engine/json_parse.h"
#include "platform/engine/log.h"
#include "platform/engine/main_thread.h"
#include "platform/engine/outside_world.h"
#include "platform/engine/world.h"
#include "platform/sdk/remoteconfig/file_config_source.h"
#include "platform/sdk/remoteconfig/remote_config_simulator.h"

namespace freeride {
namespace {

// The host's choices for the services it boots: the outside world's, set on its session's thread before
// the game boots.
struct HostChoices {
  std::optional<RemoteConfigSourceChoice> sourceOverride;
  std::function<bool()> connectivity;
  HttpSourceOptions http;
};
HostChoices& Choices() {
  return OutsideWorld::Current().Get<HostChoices>();
}
std::optional<RemoteConfigSourceChoice>& SourceOverride() {
  return Choices().sourceOverride;
}
std::function<bool()>& DefaultConnectivity() {
  return Choices().connectivity;
}
HttpSourceOptions& DefaultHttp() {
  return Choices().http;
}

// Cache files beyond this are ignored. Room for the wrapper around an accepted body, and for the larger
// caches earlier builds wrote (values printed again rather than kept as received).
constexpr size_t kMaxCacheBytes = 2 * kMaxConfigPayloadBytes;

// The cache is written whole to a private temporary file and renamed over the old one, so a crash
// leaves either the old or the new values, never half of them. Whatever sits at the temporary name is
// removed first (a link or a pipe planted there is not ours to follow or wait on), and the file is
// created anew: the rename then replaces the cache's name itself, whatever that was.
bool WriteCacheFile(const std::filesystem::path& file, const std::string& text, std::string* error) {
  auto tmp = file;
  tmp += ".tmp";
  if (::unlink(tmp.c_str()) != 0 && errno != ENOENT) {
    const int why = errno;
    std::error_code ec;  // a read-only file system says so even when there is nothing to remove
    if (std::filesystem::symlink_status(tmp, ec).type() != std::filesystem::file_type::not_found) {
      *error = fmt::format("cannot remove {}: {}", tmp.filename().string(), std::strerror(why));
      return false;
    }
  }
  int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0600);
  if (fd < 0) {
    *error = std::strerror(errno);
    return false;
  }
  bool ok = ::fchmod(fd, 0600) == 0;
  size_t done = 0;
  while (ok && done < text.size()) {
    ssize_t n = ::write(fd, text.data() + done, text.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0)
      ok = false;
    else
      done += static_cast<size_t>(n);
  }
  if (ok) ok = ::fsync(fd) == 0;
  if (!ok) *error = std::strerror(errno);
  ::close(fd);
  if (ok && ::rename(tmp.c_str(), file.c_str()) != 0) {
    *error = std::strerror(errno);
    ok = false;
  }
  if (!ok) ::unlink(tmp.c_str());
  return ok;
}

// The accepted values as the cache keeps them: the body as it was received, so that whatever a fetch
// accepted reads back within the cache's limit (printed again, `1e9` alone becomes `1000000000.0`).
std::string CacheText(const FetchResult& r) {
  return R"({"values":)" + (r.body.empty() ? r.values.dump() : r.body) + "}";
}

}  // namespace

// Main-thread state the worker's completions reach through a weak handle, so a completion that
// arrives after the World ended finds nothing.
struct RemoteConfigService::Core {
  Json values = Json::object();
  ConfigOrigin origin = ConfigOrigin::Default;
  bool initialized = false;
  bool signedIn = false;
  std::set<std::string, std::less<>> warned;  // keys whose wrong type was reported for these values
  std::filesystem::path cacheFile;            // empty: no cache
  std::function<bool()> isOnline;
};

// One thread for the calls that block on the network, in order; joined when the service goes.
struct RemoteConfigService::Worker {
  std::mutex mutex;
  std::condition_variable cv;
  std::deque<std::pair<std::shared_ptr<RemoteConfigSource>, std::function<void(RemoteConfigSource&)>>> jobs;
  std::shared_ptr<RemoteConfigSource> running;
  bool stopping = false;
  std::thread thread;

  void Push(std::shared_ptr<RemoteConfigSource> source, std::function<void(RemoteConfigSource&)> job) {
    {
      std::lock_guard lock(mutex);
      jobs.emplace_back(std::move(source), std::move(job));
    }
    if (!thread.joinable()) thread = World::StartThread([this] { Loop(); });
    cv.notify_one();
  }
  void Loop() {
    std::unique_lock lock(mutex);
    while (true) {
      cv.wait(lock, [this] { return stopping || !jobs.empty(); });
      if (stopping) return;
      auto [source, job] = std::move(jobs.front());
      jobs.pop_front();
      running = source;
      lock.unlock();
      job(*source);
      lock.lock();
      running.reset();
    }
  }
  ~Worker() {
    {
      std::lock_guard lock(mutex);
      stopping = true;
      jobs.clear();
      if (running) running->Cancel();
    }
    cv.notify_all();
    if (thread.joinable()) thread.join();
  }
};

RemoteConfigService* RemoteConfigService::Instance() {
  return &World::Get().System<RemoteConfigService>();
}

void RemoteConfigService::SetSourceOverride(std::optional<RemoteConfigSourceChoice> choice) {
  SourceOverride() = std::move(choice);
}
std::optional<RemoteConfigSourceChoice> RemoteConfigService::sourceOverride() {
  return SourceOverride();
}
void RemoteConfigService::SetDefaultConnectivityCheck(std::function<bool()> isOnline) {
  DefaultConnectivity() = std::move(isOnline);
}
void RemoteConfigService::SetDefaultHttpOptions(HttpSourceOptions options) {
  DefaultHttp() = std::move(options);
}

RemoteConfigService::RemoteConfigService()
    : core_(std::make_shared<Core>()), worker_(std::make_unique<Worker>()) {
  World& world = World::Get();
  core_->isOnline = DefaultConnectivity();

  std::optional<RemoteConfigSourceChoice> choice = SourceOverride();
  HttpSourceOptions http = DefaultHttp();
  if (!choice) {
    if (const Json* s = world.Setting("remoteConfig.source")) {
      std::string why = "remoteConfig.source must be a string";
      if (s->is_string())
        choice = RemoteConfigSourceChoice::Parse(s->get<std::string>(), world.assetsDir(), &why);
      if (!choice) sourceError_ = "remote config source refused: " + why;
    } else {
      choice = RemoteConfigSourceChoice{};
    }
    if (const Json* ca = world.Setting("remoteConfig.caFile"); ca && ca->is_string() && http.caFile.empty())
      http.caFile = (world.assetsDir() / ca->get<std::string>()).string();
  }
  if (choice) {
    if (choice->kind == RemoteConfigSourceChoice::Kind::Simulator)
      RemoteConfigSimulator::Instance()->SeedFrom(world.assetsDir());
    source_ = MakeRemoteConfigSource(*choice, http);
    if (source_) {
      sourceDescription_ = source_->Describe();
    } else {
      sourceError_ = "remote config source refused";
    }
  }
  if (!sourceError_.empty()) Log::Error("{}", sourceError_);

  if (!world.dataDir().empty()) {
    core_->cacheFile = world.dataDir() / kCacheFile;
    std::error_code ec;
    if (std::filesystem::symlink_status(core_->cacheFile, ec).type() !=
        std::filesystem::file_type::not_found) {
      std::string text, why;
      std::optional<Json> doc;
      if (ReadFileLimited(core_->cacheFile, kMaxCacheBytes, &text, &why, FileLinks::Refuse)) {
        doc = ParseJsonLimited(text, kMaxConfigNesting + 1);  // the wrapper is one level more
        if (!doc || !doc->is_object() || !doc->contains("values") || !(*doc)["values"].is_object()) {
          why = "damaged";
          doc.reset();
        }
      }
      if (doc) {
        core_->values = std::move((*doc)["values"]);
        core_->origin = ConfigOrigin::Cached;
      } else {
        Log::Warning("Ignoring the remote config cache ({}); values come from the next fetch", why);
      }
    }
  }
}

RemoteConfigService::~RemoteConfigService() {
  worker_.reset();  // cancels and joins the call in flight before the state goes
  core_.reset();
}

void RemoteConfigService::UseSource(std::shared_ptr<RemoteConfigSource> source) {
  source_ = std::move(source);
  sourceDescription_ = source_ ? source_->Describe() : "";
  sourceError_ = source_ ? "" : "no remote config source";
}

void RemoteConfigService::SetConnectivityCheck(std::function<bool()> isOnline) {
  core_->isOnline = std::move(isOnline);
}

template <class Out>
void RemoteConfigService::Later(Async<Out> done, std::function<Out()> fn) {
  MainThread::Post([weak = std::weak_ptr<Core>(core_), done, fn = std::move(fn)] {
    if (!weak.expired()) done.Complete(fn());
  });
}

template <class R, class Out>
void RemoteConfigService::Run(std::function<R(RemoteConfigSource&)> call, std::function<Out(R&)> apply,
                              Async<Out> done) {
  auto deliver = [this, apply = std::move(apply), done](R result) {
    // Later only posts; `this` is used on the main thread once the weak handle proved the service alive.
    Later<Out>(done, [apply, result = std::move(result)]() mutable { return apply(result); });
  };
  if (source_->blocking()) {
    worker_->Push(source_, [call = std::move(call), deliver](RemoteConfigSource& s) { deliver(call(s)); });
  } else {
    deliver(call(*source_));
  }
}

bool RemoteConfigService::initialized() const {
  return core_->initialized;
}
bool RemoteConfigService::IsSignedIn() const {
  return core_->signedIn;
}
bool RemoteConfigService::CheckForInternetConnection() const {
  return !core_->isOnline || core_->isOnline();
}

Async<SourceResult> RemoteConfigService::InitializeAsync() {
  Async<SourceResult> done;
  // Initialising the platform is local work, even for a networked source.
  SourceResult r = source_ ? source_->Initialize() : SourceResult::Fail(sourceError_);
  Later<SourceResult>(done, [core = core_.get(), r] {
    if (r.ok) core->initialized = true;
    return r;
  });
  return done;
}

Async<SourceResult> RemoteConfigService::SignInAnonymouslyAsync() {
  Async<SourceResult> done;
  std::string why;
  if (!source_)
    why = sourceError_;
  else if (!CheckForInternetConnection())
    why = "sign-in: no internet connection";
  if (!why.empty()) {
    Later<SourceResult>(done, [why] { return SourceResult::Fail(why); });
    return done;
  }
  Run<SourceResult, SourceResult>([](RemoteConfigSource& s) { return s.SignIn(); },
                                  [core = core_.get()](SourceResult& r) {
                                    if (r.ok) core->signedIn = true;
                                    return r;
                                  },
                                  done);
  return done;
}

ConfigResponse RemoteConfigService::Complete(FetchResult& r) {
  Core& core = *core_;
  ConfigResponse response;
  if (r.ok) {
    if (!core.cacheFile.empty()) {
      std::string text = CacheText(r), why = "larger than the cache may be";
      if (text.size() > kMaxCacheBytes || !WriteCacheFile(core.cacheFile, text, &why)) {
        // These values go into the preference store next; the old cache, applied by an offline launch,
        // would put older ones back over them (a kill switch undone). No cache keeps the stored ones.
        std::error_code ec;
        std::filesystem::remove(core.cacheFile, ec);
        Log::Warning("Could not write the remote config cache: {}; {}", why,
                     ec ? fmt::format("the older one could not be removed either: {}", ec.message())
                        : "no cache until the next fetch");
      }
    }
    core.values = std::move(r.values);
    core.origin = ConfigOrigin::Remote;
    core.warned.clear();
    response.requestStatus = ConfigRequestStatus::Success;
  } else {
    if (r.signedOut) core.signedIn = false;
    response.requestStatus = ConfigRequestStatus::Failed;
    response.error = r.error;
    Log::Warning("Remote config fetch failed: {}", r.error);
  }
  response.requestOrigin = core.origin;
  FetchCompleted.Raise(response);
  return response;
}

Async<ConfigResponse> RemoteConfigService::FetchConfigsAsync(const UserAttributes& user,
                                                             const AppAttributes& app) {
  Async<ConfigResponse> done;
  std::string why;
  if (!source_)
    why = sourceError_;
  else if (!CheckForInternetConnection())
    why = "no internet connection";
  else if (!core_->initialized)
    why = "the services platform is not initialised";
  else if (!core_->signedIn)
    why = "not signed in";
  if (!why.empty()) {
    Later<ConfigResponse>(done, [this, why] {
      FetchResult r;
      r.error = why;
      return Complete(r);
    });
    return done;
  }
  Run<FetchResult, ConfigResponse>([user, app](RemoteConfigSource& s) { return s.Fetch(user, app); },
                                   [this](FetchResult& r) { return Complete(r); }, done);
  return done;
}

// ---- values

const Json* RemoteConfigService::Typed(std::string_view key, bool (*fits)(const Json&), const char* what) {
  auto it = core_->values.find(key);
  if (it == core_->values.end()) return nullptr;
  if (fits(*it)) return &*it;
  if (!core_->warned.count(key)) {
    core_->warned.emplace(key);
    Log::Warning("Remote config value '{}' is not {}; ignoring it", key, what);
  }
  return nullptr;
}

bool RemoteConfigService::GetBool(std::string_view key, bool fallback) {
  const Json* v = Typed(
      key, [](const Json& j) { return j.is_boolean(); }, "a bool");
  return v ? v->get<bool>() : fallback;
}

int RemoteConfigService::GetInt(std::string_view key, int fallback) {
  const Json* v = Typed(
      key,
      [](const Json& j) {
        if (j.is_number_unsigned())
          return j.get<unsigned long long>() <= static_cast<unsigned long long>(INT_MAX);
        if (!j.is_number_integer()) return false;
        auto n = j.get<long long>();
        return n >= INT_MIN && n <= INT_MAX;
      },
      "a 32-bit integer");
  return v ? static_cast<int>(v->get<long long>()) : fallback;
}

float RemoteConfigService::GetFloat(std::string_view key, float fallback) {
  const Json* v = Typed(
      key, [](const Json& j) { return j.is_number() && std::fabs(j.get<double>()) <= FLT_MAX; }, "a number");
  return v ? v->get<float>() : fallback;
}

std::string RemoteConfigService::GetString(std::string_view key, std::string_view fallback) {
  const Json* v = Typed(
      key, [](const Json& j) { return j.is_string(); }, "a string");
  return v ? v->get<std::string>() : std::string(fallback);
}

std::string RemoteConfigService::GetJson(std::string_view key, std::string_view fallback) {
  const Json* v = Typed(
      key, [](const Json& j) { return j.is_object() || j.is_array(); }, "a JSON object or list");
  return v ? v->dump() : std::string(fallback);
}

bool RemoteConfigService::HasKey(std::string_view key) const {
  return core_->values.contains(key);
}
const Json& RemoteConfigService::values() const {
  return core_->values;
}
ConfigOrigin RemoteConfigService::origin() const {
  return core_->origin;
}

}  // namespace freeride
