/*
 * Turns environment variables into scripted behaviour of a command. play_script looks up each item
 * through setting and acts on it immediately, so the sequence of its statements is the order a
 * test sees.
 */
#include "script.hpp"

#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <optional>
#include <string>
#include <thread>

namespace standin {
namespace {

// "RUN" and "EXIT" look up HALVICOR_XRAY_RUN_EXIT. A variable set to nothing still counts as set.
std::optional<std::string> setting(std::string_view command, std::string_view item) {
  std::string name = "HALVICOR_XRAY_";
  name += command;
  name += '_';
  name += item;
  const char* value = std::getenv(name.c_str());
  if (value == nullptr) return std::nullopt;
  return std::string(value);
}

void write_all(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    // write may take only part of the bytes, so the rest is offered again.
    auto written = ::write(fd, bytes.data(), bytes.size());
    if (written <= 0) return;
    bytes.remove_prefix(static_cast<std::size_t>(written));
  }
}

}  // namespace

void play_script(std::string_view command) {
  if (auto delay = setting(command, "DELAY_MS")) {
    std::this_thread::sleep_for(std::chrono::milliseconds(std::stoll(*delay)));
  }
  if (auto out = setting(command, "STDOUT")) write_all(STDOUT_FILENO, *out);
  if (auto err = setting(command, "STDERR")) write_all(STDERR_FILENO, *err);
  // Skips destructors and stream flushing; the scripted bytes went out through write and are not
  // lost.
  if (auto code = setting(command, "EXIT")) std::_Exit(std::stoi(*code));
  if (setting(command, "HANG")) {
    for (;;) ::pause();
  }
}

}  // namespace standin
