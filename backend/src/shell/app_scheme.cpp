#include "shell/app_scheme.hpp"

#include <QBuffer>
#include <QFileInfo>
#include <QMimeDatabase>
#include <QResource>
#include <QWebEngineUrlRequestJob>
#include <QWebEngineUrlScheme>

#include "base/product.gen.hpp"
#include "facilities/stored_session.hpp"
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

constexpr char kDocumentPath[] = "/index.html";

QByteArray document_with_stored_session(const QResource& document, const std::filesystem::path& store_folder) {
  const QByteArray text = document.uncompressedData();
  const auto state = facilities::read_stored_session(store_folder / kSessionStoreFile, kSessionStoreKey);
  const auto marked = facilities::with_stored_session(std::string_view(text.data(), text.size()), state);
  return {marked.data(), static_cast<qsizetype>(marked.size())};
}

}  // namespace

AppSchemeHandler::AppSchemeHandler(std::filesystem::path store_folder, QObject* parent)
    : QWebEngineUrlSchemeHandler(parent), store_folder_(std::move(store_folder)) {}

void AppSchemeHandler::requestStarted(QWebEngineUrlRequestJob* job) {
  const QUrl url = job->requestUrl();
  if (url.host() != QLatin1String("localhost") || job->requestMethod() != "GET") {
    job->fail(QWebEngineUrlRequestJob::RequestDenied);
    return;
  }
  QString path = url.path();
  if (path.isEmpty() || path == "/") path = kDocumentPath;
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
  // it lies instead of unpacking a copy of every file the page loads. The
  // document alone is a copy, which tells what is stored when it is asked for.
  const bool in_place = path != kDocumentPath && file.compressionAlgorithm() == QResource::NoCompression;
  if (path == kDocumentPath) {
    body->setData(document_with_stored_session(file, store_folder_));
  } else {
    body->setData(in_place ? QByteArray::fromRawData(reinterpret_cast<const char*>(file.data()), file.size())
                           : file.uncompressedData());
  }
  body->open(QIODevice::ReadOnly);
  if (in_place) {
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
