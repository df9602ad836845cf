#include "shell/run.hpp"

#include <QApplication>
#include <QFile>
#include <QWebChannel>
#include <QWebEngineProfile>
#include <QWebEngineScript>
#include <QWebEngineScriptCollection>
#include <memory>

#include "app/config_startup.hpp"
#include "app/startup.hpp"
#include "platform/user_data_dir.hpp"
#include "plugins/http_plugin.hpp"
#include "plugins/store_plugin.hpp"
#include "shell/app_scheme.hpp"
#include "shell/bridge.hpp"
#include "shell/facilities.hpp"
#include "shell/main_window.hpp"
#include "shell/qt_app_handle.hpp"
#include "shell/single_instance.hpp"
#include "shell/web_page.hpp"

namespace halvicor::shell {
namespace {

// The web channel's client script ships inside Qt; it is put into the page at
// document creation so that the page never loads it from anywhere.
QWebEngineScript web_channel_script() {
  QFile file(":/qtwebchannel/qwebchannel.js");
  file.open(QIODevice::ReadOnly);
  QWebEngineScript script;
  script.setName("qwebchannel");
  script.setSourceCode(QString::fromUtf8(file.readAll()));
  script.setInjectionPoint(QWebEngineScript::DocumentCreation);
  script.setWorldId(QWebEngineScript::MainWorld);
  script.setRunsOnSubFrames(false);
  return script;
}

// Debug builds may load the page from the development server instead.
QUrl page_url(const AppConfig& config) {
#ifdef HALVICOR_DEV_SERVER
  if (qEnvironmentVariableIsSet("HALVICOR_DEV")) return QUrl(QString::fromStdString(config.dev_url));
#endif
  return QUrl(QString(kEmbeddedOrigin) + "/" + QString::fromStdString(config.window.url));
}

void show_window(MainWindow& window) {
  if (window.isMinimized()) window.showNormal();
  window.show();
  window.raise();
  window.activateWindow();
}

}  // namespace

int run(int argc, char** argv) {
  begin_startup();
  register_app_scheme();
  QApplication qt_app(argc, argv);

  AppConfig config = build_config_on_large_stack();
  QApplication::setApplicationName(QString::fromStdString(config.product_name));
  QApplication::setApplicationVersion(QString::fromStdString(config.version));

  SingleInstance instance(QString::fromStdString(config.identifier));
  if (!instance.acquire()) {
    instance.notify_running();
    return 0;
  }

  SdkState state;
  Runtime runtime;
  QObject main_thread_context;
  auto app = std::make_shared<QtAppHandle>(main_thread_context);
  CommandContext ctx{*app, state, runtime};

  auto* profile = QWebEngineProfile::defaultProfile();
  AppSchemeHandler scheme_handler;
  profile->installUrlSchemeHandler(kAppScheme, &scheme_handler);
  profile->scripts()->insert(web_channel_script());

  const QUrl url = page_url(config);
  MainWindow window(config.window);
  auto* page = new WebPage(profile, origin_of(url), &window);
  window.view().setPage(page);

  Facilities facilities(config, window);
  plugins::register_store_plugin(facilities.host(), platform::user_data_directory(config.identifier));
  plugins::register_http_plugin(facilities.host(), ctx, config.permissions, plugins::default_http_options());
  auto exit_program = [&](int code) { QApplication::exit(code); };
  facilities.set_exit_handler(exit_program);
  Bridge bridge(ctx, facilities, *page);
  QWebChannel channel;
  channel.registerObject("halvicor", &bridge);
  page->setWebChannel(&channel);
  app->set_bridge(&bridge);

  instance.listen([&window] { show_window(window); });
  setup_hook(app, state);

  window.view().load(url);
  if (config.window.visible) window.show();

  int code = QApplication::exec();
  app->close();
  runtime.shutdown();
  return code;
}

}  // namespace halvicor::shell
