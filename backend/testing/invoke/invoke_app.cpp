/*
 * Stands in for the windowed program by printing JSON lines. Events are posted to the main loop
 * and printed there, while an exit or restart goes through end(), which prints the final line,
 * closes the output and stops the loop.
 */
#include "invoke_app.hpp"

#include <cstdio>
#include <cstdlib>
#include <iostream>

#include "app/json_text.hpp"
#include "platform/path_text.hpp"

namespace halvicor::invoke {

void Output::line(const nlohmann::ordered_json& value) {
  std::lock_guard lock(mutex_);
  if (closed_) return;
  std::cout << to_json_text(value) << '\n' << std::flush;
}

void Output::last_line(const nlohmann::ordered_json& value) {
  std::lock_guard lock(mutex_);
  if (closed_) return;
  std::cout << to_json_text(value) << '\n' << std::flush;
  // Set under the same lock as the print, so no other thread can get a line in after the last one.
  closed_ = true;
}

void InvokeApp::emit(std::string_view event, nlohmann::ordered_json payload) noexcept {
  try {
    // The name is copied because the job runs later, when the caller's string_view may no longer
    // be valid.
    post_to_main([this, name = std::string(event), payload = std::move(payload)] {
      out_.line({{"event", name}, {"payload", payload}});
    });
  } catch (...) {
  }
}

void InvokeApp::post_to_main(std::function<void()> job) noexcept {
  try {
    loop_.post(std::move(job));
  } catch (...) {
  }
}

void InvokeApp::end(const nlohmann::ordered_json& line, int code) noexcept {
  // The first request wins: after an exit with code 3, a restart prints nothing and the code stays
  // 3.
  if (ending_) return;
  ending_ = code;
  try {
    out_.last_line(line);
  } catch (...) {
  }
  // Outside the try, so the loop stops even when printing failed.
  loop_.stop();
}

void InvokeApp::request_exit(int code) noexcept { end({{"exit", code}}, code); }

void InvokeApp::request_restart() noexcept { end({{"restart", true}}, 0); }

namespace {

// Tests can make the opener fail to see the command pass the failure on.
Result<Unit> record_opener(Output& out, std::string_view action, const std::filesystem::path& path) {
  // The variable's text becomes the failure message; an empty value counts as unset.
  if (const char* fail = std::getenv("HALVICOR_INVOKE_OPENER_FAILS"); fail != nullptr && *fail != '\0') {
    return Result<Unit>::failure(fail);
  }
  out.line({{"opener", {{"action", action}, {"path", platform::path_text(path)}}}});
  return Unit{};
}

}  // namespace

Result<Unit> InvokeApp::open_path(const std::filesystem::path& path) { return record_opener(out_, "open", path); }

Result<Unit> InvokeApp::reveal_path(const std::filesystem::path& path) {
  std::error_code ec;
  // canonical needs an existing path, so a missing file fails here and no opener line is printed.
  auto canonical = std::filesystem::canonical(path, ec);
  if (ec) return Result<Unit>::failure("could not resolve " + platform::path_text(path) + ": " + ec.message());
  return record_opener(out_, "reveal", canonical);
}

}  // namespace halvicor::invoke
