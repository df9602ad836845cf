#include "shell/app_scheme.hpp"

#include <QBuffer>
#include <QFileInfo>
#include <QMimeDatabase>
#include <QResource>
#include <QWebEngineUrlRequestJob>
#include <QWebEngineUrlScheme>

#include "platform/resident_pages.hpp"

namespace halvicor::shell {

void register_app_scheme() {
  QWebEngineUrlScheme scheme(kAppScheme);
  scheme.setSyntax(QWebEngineUrlScheme::Syntax::Host);
  // Secure so the page counts as a secure context; CORS-enabled so its module
  // scripts load.
  scheme.setFlags(QWebEngineUrlScheme::SecureScheme | QWebEngineUrlScheme::CorsEnabled |
                  QWebEngineUrlScheme::LocalAccessAllowed);
  QWebEngineUrlScheme::registerScheme(scheme);
}

namespace {

QByteArray mime_type_for(const QString& path) {
  if (path.endsWith(".js") || path.endsWith(".mjs")) return "text/javascript";
  if (path.endsWith(".css")) return "text/css";
  if (path.endsWith(".html")) return "text/html";
  if (path.endsWith(".json")) return "application/json";
  if (path.endsWith(".svg")) return "image/svg+xml";
  if (path.endsWith(".woff2")) return "font/woff2";
  if (path.endsWith(".png")) return "image/png";
  return QMimeDatabase().mimeTypeForFile(path, QMimeDatabase::MatchExtension).name().toUtf8();
}

}  // namespace

void AppSchemeHandler::requestStarted(QWebEngineUrlRequestJob* job) {
  const QUrl url = job->requestUrl();
  if (url.host() != QLatin1String("localhost") || job->requestMethod() != "GET") {
    job->fail(QWebEngineUrlRequestJob::RequestDenied);
    return;
  }
  QString path = url.path();
  if (path.isEmpty() || path == "/") path = "/index.html";
  // Resource paths are virtual: ".." cannot climb out of the page's prefix,
  // but reject it anyway so that a request names exactly one file.
  if (path.contains("/../") || path.endsWith("/..")) {
    job->fail(QWebEngineUrlRequestJob::RequestDenied);
    return;
  }
  const QString name = ":/page" + path;
  if (!QFileInfo(name).isFile()) {
    job->fail(QWebEngineUrlRequestJob::UrlNotFound);
    return;
  }
  const QResource file(name);
  auto* body = new QBuffer(job);  // owned by the job
  // The page is stored uncompressed in the program: the reply reads it where
  // it lies instead of unpacking a copy of every file the page loads.
  body->setData(file.compressionAlgorithm() == QResource::NoCompression
                    ? QByteArray::fromRawData(reinterpret_cast<const char*>(file.data()), file.size())
                    : file.uncompressedData());
  body->open(QIODevice::ReadOnly);
  if (file.compressionAlgorithm() == QResource::NoCompression) {
    // Once the engine has the file, the program's own pages of it are of no
    // further use, and the files of the first screen alone fill hundreds of
    // KB: they are left to the system, which reads them again if asked twice.
    QObject::connect(body, &QObject::destroyed, [data = file.data(), size = static_cast<std::size_t>(file.size())] {
      platform::release_resident_pages(data, size);
    });
  }
  job->reply(mime_type_for(path), body);
}

}  // namespace halvicor::shell
