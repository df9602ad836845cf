#pragma once

#include <QWebEnginePage>

namespace halvicor::shell {

// The page of window "main". The back end runs elevated and its commands are
// reachable from this page, so the main frame never leaves the embedded origin
// and no page opens a window of its own. Links the page opens in a new window
// (target "_blank", or a click with Ctrl or Shift) go to the system's handler
// for http, https, mailto and tel addresses.
class WebPage final : public QWebEnginePage {
  Q_OBJECT
 public:
  WebPage(QWebEngineProfile* profile, QString trusted_origin, QObject* parent);

  [[nodiscard]] const QString& trusted_origin() const noexcept { return trusted_origin_; }
  [[nodiscard]] QString current_origin() const;

 protected:
  bool acceptNavigationRequest(const QUrl& url, NavigationType type, bool is_main_frame) override;
  QWebEnginePage* createWindow(WebWindowType type) override;
  // The file chooser of an <input type="file">.
  QStringList chooseFiles(FileSelectionMode mode, const QStringList& old_files,
                          const QStringList& accepted_types) override;

 private:
  QString trusted_origin_;
};

QString origin_of(const QUrl& url);

// Whether a link address may be handed to the system's default handler.
bool is_external_link(const QUrl& url);

}  // namespace halvicor::shell
