#pragma once

#include <functional>
#include <memory>
#include <string>

#include "base/result.hpp"

namespace halvicor::platform {

// The system asking the program to end: on Linux SIGTERM, SIGINT or SIGHUP;
// on Windows one of the console's control events (Ctrl+C, Ctrl+Break, the
// console closed, log-off, shut-down), which reach a program with a console.
struct ExitRequest {
  // What asked, for the log: "SIGTERM", "console closed", ...
  std::string name;
  // What the program ends with: the status a shell reports for the signal
  // (128 + its number), or the status Windows gives a process its console ended.
  int exit_code = 1;
};

// Hands such requests to the program's own exit path, so that the program
// cleans up as on any other exit instead of being ended where it stands.
//
// `on_request` runs on a thread of the watch's own, never inside a signal
// handler, and may run again while the program is ending: it should only pass
// the request to the main loop. A signal the program was started with set to
// be ignored (nohup, a background job of a shell script) stays ignored, and
// once the watch is gone every request has its default effect again.
//
// Windows ends the process as soon as the handler of a close, log-off or
// shut-down event returns, so there the event's thread waits until the watch
// is gone: destroy the watch once the clean-up has run. One watch at a time.
class ExitRequestWatch {
 public:
  using Handler = std::function<void(const ExitRequest&)>;

  // Fails with the system's description of the step that failed.
  static Result<std::unique_ptr<ExitRequestWatch>> start(Handler on_request);

  ExitRequestWatch(const ExitRequestWatch&) = delete;
  ExitRequestWatch& operator=(const ExitRequestWatch&) = delete;
  ~ExitRequestWatch();

  struct Parts;
  explicit ExitRequestWatch(std::unique_ptr<Parts> parts) noexcept;

 private:
  std::unique_ptr<Parts> parts_;
};

}  // namespace halvicor::platform
