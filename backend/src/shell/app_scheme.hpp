#pragma once

#include <QWebEngineUrlSchemeHandler>

namespace halvicor::shell {

// The page is served from app://localhost/ out of resources compiled into the
// program. The scheme must be registered before the application object exists.
inline constexpr char kAppScheme[] = "app";
inline constexpr char kEmbeddedOrigin[] = "app://localhost";

void register_app_scheme();

class AppSchemeHandler final : public QWebEngineUrlSchemeHandler {
  Q_OBJECT
 public:
  using QWebEngineUrlSchemeHandler::QWebEngineUrlSchemeHandler;
  void requestStarted(QWebEngineUrlRequestJob* job) override;
};

}  // namespace halvicor::shell
