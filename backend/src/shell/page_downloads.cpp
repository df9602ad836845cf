/*
 * Turns a page's download requests into files placed by the user. A request reported by the
 * profile first passes a check of its page and origin, then gets a path from the save dialog or a
 * scripted answer, and is either accepted with that path or cancelled. The outcome goes to the
 * log.
 */
#include "shell/page_downloads.hpp"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QStandardPaths>
#include <QWebEngineDownloadRequest>
#include <QWebEngineProfile>
#include <QWebEngineView>

#include "log/core_log.hpp"
#include "shell/dialog_script.hpp"
#include "shell/web_page.hpp"

namespace halvicor::shell {
namespace {

// A download the page made from its own bytes has a blob address of the
// page's own origin ("blob:app://localhost/<id>").
bool is_own_blob(const QUrl& url, const QString& trusted_origin) {
  return url.scheme() == QLatin1String("blob") && origin_of(QUrl(url.path())) == trusted_origin;
}

QString suggested_path(const QWebEngineDownloadRequest& download) {
  // The engine already strips the page's name of folders and unsafe
  // characters; fileName() keeps it that way whatever the platform.
  QString name = QFileInfo(download.suggestedFileName()).fileName();
  if (name.isEmpty()) name = QStringLiteral("download");
  return QDir(QStandardPaths::writableLocation(QStandardPaths::DownloadLocation)).filePath(name);
}

QString ask_where(const WebPage& page, const QString& suggested) {
  // A scripted answer replaces the dialog and is returned unchanged, so an empty one cancels the
  // download just as a dismissed dialog does.
  if (auto scripted = scripted_dialog_answer(DialogKind::save, QFileInfo(suggested).fileName())) return *scripted;
  return QFileDialog::getSaveFileName(QWebEngineView::forPage(&page), QString(), suggested);
}

void report_outcome(QWebEngineDownloadRequest* download) {
  QObject::connect(download, &QWebEngineDownloadRequest::isFinishedChanged, download, [download] {
    if (!download->isFinished()) return;
    if (download->state() == QWebEngineDownloadRequest::DownloadCompleted) {
      append_core_log("shell: download saved as " + download->downloadFileName().toStdString());
    } else {
      append_core_log("shell: download failed: " + download->interruptReasonString().toStdString());
    }
  });
}

}  // namespace

void save_page_downloads(WebPage& page) {
  QObject::connect(page.profile(), &QWebEngineProfile::downloadRequested, &page,
                   [&page](QWebEngineDownloadRequest* download) {
                     // The profile reports the downloads of every page that uses it, so the
                     // request must also come from this page.
                     if (download->page() != &page || !is_own_blob(download->url(), page.trusted_origin())) {
                       append_core_log("shell: refused a download the page did not make");
                       download->cancel();
                       return;
                     }
                     // The save dialog asks about replacing an existing file itself.
                     const QString path = ask_where(page, suggested_path(*download));
                     if (path.isEmpty()) {
                       download->cancel();
                       return;
                     }
                     const QFileInfo target(path);
                     // Folder and name must be set before accept(), which fixes them:
                     // "/home/u/a.pdf" is split into "/home/u" and "a.pdf".
                     download->setDownloadDirectory(target.absolutePath());
                     download->setDownloadFileName(target.fileName());
                     // Connected before accept(), so that a download that ends quickly is still
                     // logged.
                     report_outcome(download);
                     download->accept();
                   });
}

}  // namespace halvicor::shell
