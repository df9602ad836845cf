/*
 * Answers the page's updater calls. A check stores a newer release under a rid, and the download
 * and install operations find it again by that rid. The handlers share one UpdaterState; their
 * coroutines hand network, file and installer work to blocking jobs, then post the reply and the
 * change to the table or the busy flag to the main thread. A download leaves its verified package
 * in the HeldUpdate, and an install takes it out again.
 */
#include "update/updater_facility.hpp"

#include <asio/co_spawn.hpp>
#include <asio/detached.hpp>
#include <chrono>
#include <cstdlib>
#include <map>
#include <memory>
#include <sstream>

#include "app/blocking_job.hpp"
#include "app/command_args.hpp"
#include "facilities/http_facility.hpp"
#include "platform/package_platform.hpp"
#include "update/update_package.hpp"

namespace halvicor::update {
namespace {

using nlohmann::json;
using Clock = std::chrono::steady_clock;

// A release the page was told about, and once downloaded its verified package.
struct HeldUpdate {
  AvailableUpdate update;
  // Filled by a download that verified and emptied when an install starts, so one download serves
  // one install.
  std::optional<platform::HeldFile> package;
};

// What the facility keeps between calls; touched on the main thread only.
struct UpdaterState {
  UpdaterSettings settings;
  // Each check that finds a release adds an entry, so rids from earlier checks stay valid. The
  // pointers are shared because a running step holds on to its release across its waits.
  std::map<std::uint64_t, std::shared_ptr<HeldUpdate>> held;
  std::uint64_t next_rid = 1;
  // One flag for all releases: a step on one rid is refused while a step on another is running.
  bool busy = false;
};

// Progress events of one download, on the channel the page named (none: no
// events). Pieces are summed and sent at most every 100 ms, so that a large
// package does not flood the page with one event per read.
class ProgressEvents {
 public:
  ProgressEvents(AppHandle& app, std::optional<std::string> channel) : app_(app), channel_(std::move(channel)) {}

  // Restarting the clock here means that the first Progress event comes at least 100 ms after
  // Started.
  void started(std::optional<std::uint64_t> length) {
    json data = json::object();
    if (length) data["contentLength"] = *length;
    send({{"event", "Started"}, {"data", std::move(data)}});
    last_sent_ = Clock::now();
  }
  // For example, with pieces of 16384 bytes arriving 30, 60, 90 and 120 ms after the last event,
  // the first three are only summed; the fourth brings the sum to 65536 and sends it as one event.
  void piece(std::uint64_t bytes) {
    pending_ += bytes;
    if (Clock::now() - last_sent_ >= std::chrono::milliseconds(100)) flush();
  }
  // Sends the remainder that the 100 ms interval held back, so that it reaches the page before
  // Finished.
  void finished() {
    flush();
    send({{"event", "Finished"}});
  }

 private:
  void flush() {
    // Without this, a download whose last piece was just sent would end with a Progress event of
    // length 0.
    if (pending_ == 0) return;
    send({{"event", "Progress"}, {"data", {{"chunkLength", pending_}}}});
    pending_ = 0;
    last_sent_ = Clock::now();
  }
  void send(nlohmann::ordered_json payload) noexcept {
    if (!channel_) return;
    try {
      app_.emit(*channel_, std::move(payload));
    } catch (...) {
      // Progress is only shown; a lost event changes nothing else.
    }
  }

  AppHandle& app_;
  std::optional<std::string> channel_;
  std::uint64_t pending_ = 0;
  Clock::time_point last_sent_ = Clock::now();
};

#ifdef HALVICOR_TEST_HOOKS
// Splits at any run of whitespace, so "a  b" gives two words and a text of blanks gives none.
std::vector<std::string> blank_separated(const char* text) {
  std::vector<std::string> words;
  std::istringstream in(text);
  for (std::string word; in >> word;) words.push_back(word);
  return words;
}
#endif

// Absent notes or date are written as null, so the page finds all five keys in every record.
ReplyJson update_record(std::uint64_t rid, const AvailableUpdate& update, const std::string& running_version) {
  return {{"rid", rid},
          {"version", update.version},
          {"currentVersion", running_version},
          {"body", update.notes ? json(*update.notes) : json(nullptr)},
          {"date", update.date ? json(*update.date) : json(nullptr)}};
}

// Lets one coroutine serve three operations: `install` skips the download part, `download` returns
// before the install part.
enum class Steps { download, install, both };

// Downloads (unless the package is already held) and installs, as `steps` asks.
asio::awaitable<CommandReply> run_steps(CommandContext& ctx, std::shared_ptr<UpdaterState> state,
                                        std::shared_ptr<HeldUpdate> held, std::shared_ptr<ProgressEvents> events,
                                        Steps steps) {
  if (steps != Steps::install) {
    // A key that can't be read fails the call here, before anything is fetched.
    auto key = read_minisign_key(state->settings.public_key);
    if (!key.ok()) co_return CommandReply::failure(key.error());
    DownloadProgress progress{[events](auto length) { events->started(length); },
                              [events](auto bytes) { events->piece(bytes); }};
    // The job borrows `key`, `progress` and `held` by reference. They live in this coroutine's
    // frame, which stays suspended until the job is done.
    auto job = co_await run_blocking_job(ctx.runtime, [&] {
      return fetch_verified_package(held->update, key.value(), state->settings.running_version,
                                    state->settings.source.http, progress);
    });
    // Joins a failure of the job itself and a failure of the fetch into one Result, so a single
    // check covers both.
    auto fetched = flatten(std::move(job));
    if (!fetched.ok()) co_return CommandReply::failure(fetched.error());
    events->finished();
    held->package = std::move(fetched.value());
    if (steps == Steps::download) co_return json(nullptr);
  }
  // Reached with no package when nothing was downloaded under this rid, or when an earlier install
  // has already taken it.
  if (!held->package) co_return CommandReply::failure("the update has not been downloaded");
  // Moving from the optional's value leaves the optional engaged, so the reset is needed for the
  // check above to refuse a second install. A failed install uses the package up too; another try
  // needs a new download.
  auto package = std::move(*held->package);
  held->package.reset();
  auto job = co_await run_blocking_job(ctx.runtime, [&] { return run_update_package(std::move(package)); });
  auto installed = flatten(std::move(job));
  if (!installed.ok()) co_return CommandReply::failure(installed.error());
  co_return json(nullptr);
}

// Registers one of the three step operations; they differ only in name and in `steps`.
void add_step(facilities::FacilityHost& host, CommandContext& ctx, const std::shared_ptr<UpdaterState>& state,
              const std::string& operation, Steps steps) {
  host.add("updater|" + operation, [&ctx, state, operation, steps](const json& args, Responder respond) {
    auto rid = read_arg<std::uint64_t>(args, "rid", "updater|" + operation);
    auto channel = read_optional_arg<std::string>(args, "channel", "updater|" + operation);
    auto found = state->held.find(rid);
    if (found == state->held.end()) {
      respond(CommandReply::failure(fmt::format("no update is held under {}", rid)));
      return;
    }
    if (state->busy) {
      respond(CommandReply::failure("an update is already being downloaded or installed"));
      return;
    }
    // Set before the coroutine starts, so a second call arriving during the download finds it.
    // From here on, the job posted at the end has to clear it.
    state->busy = true;
    auto events = std::make_shared<ProgressEvents>(ctx.app, std::move(channel));
    // The handler returns at once, so the coroutine's lambda owns the responder and shares the
    // release, the events and the state.
    asio::co_spawn(
        ctx.runtime.executor(),
        [&ctx, state, held = found->second, events, steps,
         respond = std::move(respond)]() mutable -> asio::awaitable<void> {
          auto reply = co_await run_steps(ctx, state, held, events, steps);
          ctx.app.post_to_main([state, respond = std::move(respond), reply = std::move(reply)]() mutable {
            // Cleared before answering, so a page that calls install as soon as its download is
            // answered is not refused.
            state->busy = false;
            respond(reply);
          });
        },
        asio::detached);
  });
}

}  // namespace

UpdaterSettings updater_settings(const AppConfig& config) {
  UpdaterSettings settings{
      {config.updater_endpoints, std::string(platform::package_platform()), facilities::default_http_options()},
      config.updater_pubkey,
      config.version};
#ifdef HALVICOR_TEST_HOOKS
  // A test build never asks the brand's hosts: only the addresses it is given.
  const char* endpoints = std::getenv("HALVICOR_TEST_UPDATER_ENDPOINTS");
  settings.source.endpoints = endpoints != nullptr ? blank_separated(endpoints) : std::vector<std::string>{};
  if (const char* key = std::getenv("HALVICOR_TEST_UPDATER_PUBKEY"); key != nullptr) settings.public_key = key;
#endif
  return settings;
}

void register_updater_facility(facilities::FacilityHost& host, CommandContext& ctx, UpdaterSettings settings) {
  auto state = std::make_shared<UpdaterState>();
  state->settings = std::move(settings);

  // Ignores its arguments and does not look at `busy`, so a check is not refused while a package
  // downloads.
  host.add("updater|check", [&ctx, state](const json&, Responder respond) {
    asio::co_spawn(
        ctx.runtime.executor(),
        [&ctx, state, respond = std::move(respond)]() mutable -> asio::awaitable<void> {
          // The job takes the state by reference: g++ 12 destroys a lambda that
          // owns a shared_ptr twice when it is a temporary of a co_await.
          auto job = co_await run_blocking_job(
              ctx.runtime, [&] { return check_for_update(state->settings.source, state->settings.running_version); });
          auto found = flatten(std::move(job));
          ctx.app.post_to_main([state, found = std::move(found), respond = std::move(respond)]() mutable {
            if (!found.ok()) return respond(CommandReply::failure(found.error()));
            auto& update = found.value();
            if (!update) return respond(json(nullptr));
            // Numbers are given out only for a release that was found; a failed or empty check
            // uses none.
            auto rid = state->next_rid++;
            // Built before the next line moves the release into the table, which would leave its
            // texts moved-from.
            auto reply = update_record(rid, *update, state->settings.running_version);
            state->held[rid] = std::make_shared<HeldUpdate>(HeldUpdate{std::move(*update), std::nullopt});
            respond(std::move(reply));
          });
        },
        asio::detached);
  });
  add_step(host, ctx, state, "download", Steps::download);
  add_step(host, ctx, state, "install", Steps::install);
  add_step(host, ctx, state, "download_and_install", Steps::both);
}

}  // namespace halvicor::update
