#pragma once

#include <QLocalServer>
#include <QLockFile>
#include <QString>
#include <functional>
#include <memory>

namespace halvicor::shell {

// The user's name as the lock file's and the local socket's names carry it:
// ASCII letters and digits and "_.-" kept, every other character (a code
// point, not a UTF-16 unit; a lone surrogate counts as one) made "_".
QString instance_user_tag(const QString& user);

// One running instance per user. The first start holds a lock file and listens
// on a local socket; a later start finds the lock held, asks the running one to
// show its window, and ends.
class SingleInstance {
 public:
  explicit SingleInstance(const QString& identifier);

  // True when this process is now the running instance.
  bool acquire();

  // Asks the running instance to show itself; true when it was reached.
  bool notify_running() const;

  // Calls `on_second_instance` on the main thread for every later start.
  void listen(std::function<void()> on_second_instance);

  // Gives the guard up, for a restart that must not hand over to this process.
  void release();

 private:
  QString lock_path_;
  QString server_name_;
  std::unique_ptr<QLockFile> lock_;
  std::unique_ptr<QLocalServer> server_;
};

}  // namespace halvicor::shell
