#pragma once

#include <functional>
#include <map>
#include <nlohmann/json.hpp>
#include <string>

#include "app/app_config.hpp"
#include "facilities/facility_host.hpp"
#include "program/dispatcher.hpp"

namespace halvicor::shell {

class DialogLanguage;
class MainWindow;
class WebPage;

// The desktop facilities the page may call ("facility|operation"), each call
// tested against the permission table first.
class Facilities {
 public:
  // The file dialogs take the page's language through `dialogs` (Qt's own
  // translation and direction) before they show.
  Facilities(const AppConfig& config, MainWindow& window, DialogLanguage& dialogs);

  // The host the core's facilities (store, HTTP) register with.
  [[nodiscard]] facilities::FacilityHost& host() noexcept { return host_; }

  // End or restart the program; set by start-up so that every exit runs the
  // same clean-up.
  void set_exit_handler(std::function<void(int)> on_exit) { exit_ = std::move(on_exit); }
  void set_restart_handler(std::function<void()> on_restart) { restart_ = std::move(on_restart); }

  void call(const std::string& name, const nlohmann::json& args, const WebPage& page, Responder respond);

 private:
  void add_window_operations();
  void add_app_operations();
  void add_opener_operations();
  void add_process_operations();

  const AppConfig& config_;
  MainWindow& window_;
  std::function<void(int)> exit_;
  std::function<void()> restart_;
  facilities::FacilityHost host_;
};

}  // namespace halvicor::shell
