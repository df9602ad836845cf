#pragma once

#include <QGuiApplication>
#include <memory>

namespace halvicor::testing {

// One application for the whole run, as in the program; no display needed.
inline QGuiApplication& application() {
  static int argc = 1;
  static char name[] = "halvicor_shell_tests";
  static char* argv[] = {name, nullptr};
  static const auto app = [] {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    return std::make_unique<QGuiApplication>(argc, argv);
  }();
  return *app;
}

}  // namespace halvicor::testing
