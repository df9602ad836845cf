#pragma once

#include <mutex>
#include <nlohmann/json.hpp>

#include "app/app_handle.hpp"
#include "main_loop.hpp"

namespace halvicor::invoke {

// Prints one JSON line at a time to standard output.
class Output {
 public:
  void line(const nlohmann::ordered_json& value);

 private:
  std::mutex mutex_;
};

// The application handle of the command-line driver: events become output
// lines; the opener is recorded instead of starting a program.
class InvokeApp final : public AppHandle {
 public:
  InvokeApp(MainLoop& loop, Output& out) : loop_(loop), out_(out) {}

  void emit(std::string_view event, nlohmann::ordered_json payload) noexcept override;
  void post_to_main(std::function<void()> job) noexcept override;
  Result<Unit> open_path(const std::filesystem::path& path) override;
  Result<Unit> reveal_path(const std::filesystem::path& path) override;

 private:
  MainLoop& loop_;
  Output& out_;
};

}  // namespace halvicor::invoke
