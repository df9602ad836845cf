#include "shell/run.hpp"

#include <QApplication>
#include <QMetaObject>
#include <QProcess>
#include <QWebChannel>
#include <memory>

#include "app/config_startup.hpp"
#include "app/panic.hpp"
#include "facilities/http_facility.hpp"
#include "facilities/store_facility.hpp"
#include "log/core_log.hpp"
#include "platform/exit_requests.hpp"
#include "platform/user_data_dir.hpp"
#include "program/exit_cleanup.hpp"
#include "program/startup.hpp"
#include "program/window_tray.hpp"
#include "shell/app_scheme.hpp"
#include "shell/bridge.hpp"
#include "shell/bridge_routes.hpp"
#include "shell/dialog_language.hpp"
#include "shell/facilities.hpp"
#include "shell/main_window.hpp"
#include "shell/page_language.hpp"
#include "shell/program_icon.hpp"
#include "shell/qt_app_handle.hpp"
#include "shell/single_instance.hpp"
#include "shell/web_page.hpp"
#include "shell/web_profile.hpp"
#include "update/updater_facility.hpp"

namespace halvicor::shell {
namespace {

// Debug builds may load the page from the development server instead.
QUrl page_url(const AppConfig& config) {
#ifdef HALVICOR_DEV_SERVER
  if (qEnvironmentVariableIsSet("HALVICOR_DEV")) return QUrl(QString::fromStdString(config.dev_url));
#endif
  return QUrl(QString(kEmbeddedOrigin) + "/" + QString::fromStdString(config.window.url));
}

QStringList arguments_after_program(int argc, char** argv) {
  QStringList arguments;
  for (int i = 1; i < argc; ++i) arguments << QString::fromLocal8Bit(argv[i]);
  return arguments;
}

// The program to start again once this one has ended, when a restart asked for it.
struct NextStart {
  bool requested = false;
  QString program;
  QStringList arguments;
};

// Runs only after this process has let go of all it held: the instance guard,
// the window and tray icon, and the web engine with its profile on disk and its
// ports. The new process then comes up as the running instance with all of it
// free, and reads what the page wrote last.
void start_again(const NextStart& next) {
  QProcess process;
  process.setProgram(next.program);
  process.setArguments(next.arguments);
  if (!process.startDetached()) {
    append_core_log("relaunch: could not start " + next.program.toStdString() + ": " +
                    process.errorString().toStdString());
  }
}

int run_until_exit(int argc, char** argv, NextStart& next) {
  begin_startup();
  register_app_scheme();
  // Taken before the application object removes the arguments it knows.
  const QStringList arguments = arguments_after_program(argc, argv);
  QApplication qt_app(argc, argv);
  QApplication::setWindowIcon(program_icon());
  // The program ends when an exit path says so, not when a window happens to
  // be the last one to close while the main window is hidden in the tray.
  QApplication::setQuitOnLastWindowClosed(false);
  next.program = QCoreApplication::applicationFilePath();
  next.arguments = arguments;

  AppConfig config = build_config_on_large_stack();
  QApplication::setApplicationName(QString::fromStdString(config.product_name));
  QApplication::setApplicationVersion(QString::fromStdString(config.version));

  SingleInstance instance(QString::fromStdString(config.identifier));
  if (!instance.acquire()) {
    instance.notify_running();
    return 0;
  }

  const auto data_folder = platform::user_data_directory(config.identifier);
  AppSchemeHandler scheme_handler(data_folder);
  // Made before the window, so that the page inside the window is gone before
  // its profile is.
  const auto profile = make_web_profile(data_folder, scheme_handler);

  const QUrl url = page_url(config);
  // Outlives the window: the page's last answer may still arrive while the window goes.
  DialogLanguage dialog_language;
  MainWindow window(config.window);
  auto* page = new WebPage(profile.get(), origin_of(url), &window);
  window.view().setPage(page);
  // The page starts loading first, so that the web engine starts its page
  // process while the rest of the start runs here. Nothing from the page
  // reaches the program before the event loop runs, and by then the bridge
  // and its channel below are in place.
  window.view().load(url);

  SdkState state;
  Runtime runtime;
  QObject main_thread_context;
  auto app = std::make_shared<QtAppHandle>(main_thread_context);
  CommandContext ctx{*app, state, runtime};

  // The desktop's dialogs follow the page's language: as the page first
  // shows it, whenever it changes (the page then sets the tray's texts anew)
  // and before each dialog of the page's own.
  QObject::connect(page, &QWebEnginePage::loadFinished, page,
                   [page, &dialog_language] { follow_page_language(*page, dialog_language); });
  app->on_tray_texts_changed([page = QPointer<WebPage>(page), &dialog_language] {
    if (page) follow_page_language(*page, dialog_language);
  });
  Facilities facilities(config, window, dialog_language);
  facilities::register_store_facility(facilities.host(), data_folder);
  facilities::register_http_facility(facilities.host(), ctx, config.permissions, facilities::default_http_options());
  update::register_updater_facility(facilities.host(), ctx, update::updater_settings(config));
  app->set_window(&window);
  app->set_restart([&next] {
    next.requested = true;
    QCoreApplication::exit(0);
  });
  facilities.set_exit_handler([&](int code) {
    exit_cleanup(state);
    app->request_exit(code);
  });
  facilities.set_restart_handler([&] {
    exit_cleanup(state);
    app->request_restart();
  });
  // Whatever else ends the loop still cleans up first; after one of the paths
  // above this finds nothing left to do. That includes the end of the user's
  // session: on Windows, Qt's session management answers WM_ENDSESSION (log-off,
  // shut-down) with aboutToQuit before it lets the system end the process.
  QObject::connect(&qt_app, &QCoreApplication::aboutToQuit, [&state] { exit_cleanup(state); });
  Bridge bridge(bridge_routes(ctx, facilities, *page));
  QWebChannel channel;
  channel.registerObject("halvicor", &bridge);
  page->setWebChannel(&channel);
  app->set_bridge(&bridge);
  instance.listen([&app] { on_second_instance(*app); });

  // The hook's blocking work (the SDK, the tray) also overlaps the web
  // engine's start of the page; the page's first call waits for the event
  // loop, so the hook has returned by then.
  if (config.window.visible) window.show();

  if (auto ready = setup_hook(app, state); !ready.ok()) panic("setup failed: " + ready.error());

  // The system asking the program to end (SIGTERM, a closed terminal) ends the
  // loop like Quit, so the clean-up above runs. Watched only now, after the web
  // engine has started, so that its own start-up's handling of signals cannot
  // undo the watch.
  auto exit_requests = platform::ExitRequestWatch::start([&qt_app](const platform::ExitRequest& request) {
    QMetaObject::invokeMethod(
        &qt_app,
        [request] {
          append_core_log("exit: asked by the system (" + request.name + ")");
          QCoreApplication::exit(request.exit_code);
        },
        Qt::QueuedConnection);
  });
  if (!exit_requests.ok()) append_core_log("exit: the system's requests to end go unwatched: " + exit_requests.error());

  int code = QApplication::exec();
  // The clean-up has run: from here a request to end has its default effect
  // again, so a teardown that hangs can still be ended by the system.
  if (exit_requests.ok()) exit_requests.value().reset();
  app->close();
  runtime.shutdown();
  return code;
}

}  // namespace

int run(int argc, char** argv) {
  NextStart next;
  int code = run_until_exit(argc, argv, next);
  if (next.requested) start_again(next);
  return code;
}

}  // namespace halvicor::shell
