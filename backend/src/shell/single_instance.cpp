#include "shell/single_instance.hpp"

#include <QDir>
#include <QLocalSocket>
#include <QThread>

#include "platform/temp_dir.hpp"

namespace halvicor::shell {
namespace {

constexpr int kConnectAttempts = 20;
constexpr int kConnectWaitMs = 100;
constexpr char kShowRequest[] = "show\n";

QString user_tag() { return instance_user_tag(qEnvironmentVariable("USER", qEnvironmentVariable("USERNAME", "user"))); }

}  // namespace

// Checked character by character: a regular expression here would bring the
// expression engine's compiler into memory at every start for this one use.
QString instance_user_tag(const QString& user) {
  QString tag;
  for (const char32_t point : user.toUcs4()) {
    const bool kept = (point >= U'A' && point <= U'Z') || (point >= U'a' && point <= U'z') ||
                      (point >= U'0' && point <= U'9') || point == U'_' || point == U'.' || point == U'-';
    tag += kept ? QChar(static_cast<char16_t>(point)) : QChar(u'_');
  }
  return tag;
}

SingleInstance::SingleInstance(const QString& identifier)
    : lock_path_(QDir(QString::fromStdString(platform::temp_directory().string()))
                     .filePath(identifier + "-" + user_tag() + ".lock")),
      server_name_(identifier + "-" + user_tag()) {}

bool SingleInstance::acquire() {
  lock_ = std::make_unique<QLockFile>(lock_path_);
  lock_->setStaleLockTime(0);  // stale only when its process is gone
  if (lock_->tryLock(0)) return true;
  lock_.reset();
  return false;
}

bool SingleInstance::notify_running() const {
  // The running instance may still be starting: give it a moment to listen.
  for (int attempt = 0; attempt < kConnectAttempts; ++attempt) {
    QLocalSocket socket;
    socket.connectToServer(server_name_);
    if (socket.waitForConnected(kConnectWaitMs)) {
      socket.write(kShowRequest);
      socket.waitForBytesWritten(1000);
      socket.disconnectFromServer();
      return true;
    }
    QThread::msleep(kConnectWaitMs);
  }
  return false;
}

void SingleInstance::listen(std::function<void()> on_second_instance) {
  server_ = std::make_unique<QLocalServer>();
  server_->setSocketOptions(QLocalServer::UserAccessOption);
  // Holding the lock proves that a socket left at the name is stale.
  QLocalServer::removeServer(server_name_);
  server_->listen(server_name_);
  QObject::connect(server_.get(), &QLocalServer::newConnection, server_.get(),
                   [server = server_.get(), on_second_instance = std::move(on_second_instance)] {
                     while (QLocalSocket* socket = server->nextPendingConnection()) {
                       QObject::connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
                       on_second_instance();
                     }
                   });
}

void SingleInstance::release() {
  server_.reset();
  if (lock_) lock_->unlock();
  lock_.reset();
}

}  // namespace halvicor::shell
