// halvicor-bench-floor: what the web engine costs on its own. One window of
// the program's size holding a web view, a one-line page served from a scheme
// of its own, the web channel script put in at document creation, and one
// object on the channel that answers every call at once. The benchmark starts
// it the way it starts the program and measures both the same way. The page
// (floor/page) is also built into a copy of the program, which tells what the
// program costs apart from its own page.
#include <QApplication>
#include <QBuffer>
#include <QFile>
#include <QVariant>
#include <QWebChannel>
#include <QWebEngineProfile>
#include <QWebEngineScript>
#include <QWebEngineScriptCollection>
#include <QWebEngineUrlRequestJob>
#include <QWebEngineUrlScheme>
#include <QWebEngineUrlSchemeHandler>
#include <QWebEngineView>

namespace {

constexpr char kScheme[] = "floor";

QByteArray page_document() {
  QFile file(":/floor/index.html");
  file.open(QIODevice::ReadOnly);
  return file.readAll();
}

class PageScheme final : public QWebEngineUrlSchemeHandler {
 public:
  using QWebEngineUrlSchemeHandler::QWebEngineUrlSchemeHandler;
  void requestStarted(QWebEngineUrlRequestJob* job) override {
    auto* body = new QBuffer(job);  // owned by the job
    body->setData(document_);
    body->open(QIODevice::ReadOnly);
    job->reply("text/html", body);
  }

 private:
  QByteArray document_ = page_document();
};

// Answers each call with a null reply in the channel's own response to the
// call: the engine's round trip, under the program's bridge, which answers a
// command that has nothing to say the same way. The signals mirror the
// program's object, so the page's channel sets up the same connections.
class Echo final : public QObject {
  Q_OBJECT
 public:
  using QObject::QObject;
  Q_INVOKABLE QVariant call(const QString& /*id*/, const QString& /*kind*/, const QString& /*name*/,
                            const QString& /*args_json*/) {
    return QVariantList{true, QStringLiteral("null")};
  }

 Q_SIGNALS:
  void reply(const QString& id, bool ok, const QString& payload_json);
  void event(const QString& name, const QString& payload_json);
};

QWebEngineScript web_channel_script() {
  QFile file(":/qtwebchannel/qwebchannel.js");
  file.open(QIODevice::ReadOnly);
  QWebEngineScript script;
  script.setName("qwebchannel");
  script.setSourceCode(QString::fromUtf8(file.readAll()));
  script.setInjectionPoint(QWebEngineScript::DocumentCreation);
  script.setWorldId(QWebEngineScript::MainWorld);
  return script;
}

// "--size WIDTHxHEIGHT", so the window matches the program's.
QSize window_size(const QStringList& arguments) {
  const auto at = arguments.indexOf("--size");
  if (at < 0 || at + 1 >= arguments.size()) return {1080, 740};
  const auto parts = arguments.at(at + 1).split('x');
  if (parts.size() != 2) return {1080, 740};
  return {parts.at(0).toInt(), parts.at(1).toInt()};
}

}  // namespace

int main(int argc, char** argv) {
  QWebEngineUrlScheme scheme(kScheme);
  scheme.setSyntax(QWebEngineUrlScheme::Syntax::Host);
  scheme.setFlags(QWebEngineUrlScheme::SecureScheme | QWebEngineUrlScheme::CorsEnabled);
  QWebEngineUrlScheme::registerScheme(scheme);

  QApplication app(argc, argv);
  PageScheme handler;
  QWebEngineProfile profile;  // off the record: nothing kept on disk
  profile.installUrlSchemeHandler(kScheme, &handler);
  profile.scripts()->insert(web_channel_script());

  QWebEngineView view;
  QWebEnginePage page(&profile);
  view.setPage(&page);
  Echo echo;
  QWebChannel channel;
  channel.registerObject("halvicor", &echo);
  page.setWebChannel(&channel);

  view.resize(window_size(QApplication::arguments()));
  view.load(QUrl(QString(kScheme) + "://localhost/"));
  view.show();
  const int code = QApplication::exec();
  view.setPage(nullptr);
  return code;
}

#include "main.moc"
