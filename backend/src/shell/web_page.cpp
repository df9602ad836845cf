#include "shell/web_page.hpp"

#include <QDesktopServices>
#include <QSslCertificate>
#include <QWebEngineCertificateError>
#include <cstdlib>
#include <string>
#include <vector>

#include "facilities/authority_chain.hpp"
#include "log/core_log.hpp"
#include "shell/dialog_script.hpp"
#include "shell/page_downloads.hpp"

namespace halvicor::shell {

QString origin_of(const QUrl& url) {
  QString origin = url.scheme() + "://" + url.host();
  if (url.port() != -1) origin += ":" + QString::number(url.port());
  return origin;
}

bool is_external_link(const QUrl& url) {
  const QString scheme = url.scheme();
  return scheme == "http" || scheme == "https" || scheme == "mailto" || scheme == "tel";
}

namespace {

#ifdef HALVICOR_TEST_HOOKS
// Builds with test hooks trust the certificate authority that
// HALVICOR_TEST_CA_FILE names (the account-service stand-in's, whose images
// the page shows) as the HTTP facility does: a server's chain that leads to
// that authority alone and names the host is accepted; every other
// certificate error stays an error. Release builds have none of this.
void trust_test_authority(QWebEnginePage& page) {
  const char* ca_file = std::getenv("HALVICOR_TEST_CA_FILE");
  if (ca_file == nullptr || *ca_file == '\0') return;
  const std::string authority = ca_file;
  QObject::connect(
      &page, &QWebEnginePage::certificateError, &page, [authority](const QWebEngineCertificateError& reported) {
        if (reported.type() != QWebEngineCertificateError::CertificateAuthorityInvalid || !reported.isOverridable()) {
          return;
        }
        std::vector<std::string> chain;
        for (const auto& certificate : reported.certificateChain()) {
          const QByteArray der = certificate.toDer();
          chain.emplace_back(der.constData(), static_cast<std::size_t>(der.size()));
        }
        if (!facilities::chain_issued_by(chain, authority, reported.url().host().toStdString())) return;
        QWebEngineCertificateError accepted = reported;
        accepted.acceptCertificate();
      });
}
#else
void trust_test_authority(QWebEnginePage&) {}
#endif

}  // namespace

WebPage::WebPage(QWebEngineProfile* profile, QString trusted_origin, QObject* parent)
    : QWebEnginePage(profile, parent), trusted_origin_(std::move(trusted_origin)) {
  save_page_downloads(*this);
  trust_test_authority(*this);
}

QString WebPage::current_origin() const { return origin_of(url()); }

QStringList WebPage::chooseFiles(FileSelectionMode mode, const QStringList& old_files,
                                 const QStringList& accepted_types) {
  if (auto scripted = scripted_dialog_answer(DialogKind::chooser, accepted_types.join(','))) {
    return scripted->isEmpty() ? QStringList() : QStringList{*scripted};
  }
  return QWebEnginePage::chooseFiles(mode, old_files, accepted_types);
}

bool WebPage::acceptNavigationRequest(const QUrl& url, NavigationType /*type*/, bool is_main_frame) {
  if (!is_main_frame) return true;
  if (origin_of(url) == trusted_origin_) return true;
  append_core_log("shell: refused navigation away from the page");
  return false;
}

namespace {

// Receives the first navigation of a window the page asked for, hands its
// address to the system if it is an external link, and goes away.
class ExternalLinkCatcher final : public QWebEnginePage {
 public:
  explicit ExternalLinkCatcher(QWebEngineProfile* profile, QObject* parent) : QWebEnginePage(profile, parent) {}

 protected:
  bool acceptNavigationRequest(const QUrl& url, NavigationType, bool) override {
    if (is_external_link(url)) QDesktopServices::openUrl(url);
    deleteLater();
    return false;
  }
};

}  // namespace

QWebEnginePage* WebPage::createWindow(WebWindowType /*type*/) { return new ExternalLinkCatcher(profile(), this); }

}  // namespace halvicor::shell
