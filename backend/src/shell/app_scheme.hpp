#pragma once

#include <QWebEngineUrlSchemeHandler>
#include <filesystem>

namespace halvicor::shell {

// The page is served from app://localhost/ out of resources compiled into the
// program. The scheme must be registered before the application object exists.
inline constexpr char kAppScheme[] = "app";
inline constexpr char kEmbeddedOrigin[] = "app://localhost";

void register_app_scheme();

// The page's document is served with whether a session is stored in
// `store_folder` at that moment, so that its first paint can already tell.
class AppSchemeHandler final : public QWebEngineUrlSchemeHandler {
  Q_OBJECT
 public:
  explicit AppSchemeHandler(std::filesystem::path store_folder, QObject* parent = nullptr);
  void requestStarted(QWebEngineUrlRequestJob* job) override;

 private:
  std::filesystem::path store_folder_;
};

}  // namespace halvicor::shell
