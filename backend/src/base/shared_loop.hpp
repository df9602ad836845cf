#pragma once

#include <atomic>
#include <cstddef>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>

namespace halvicor {

// Hands a task to other threads (a pool's post, say). A task handed over may
// run late or never; the loop below is correct either way.
using PostTask = std::function<void(std::function<void()>)>;

// Runs body(i) for every i in [0, count): on the calling thread, and on up to
// `helpers` tasks handed to `post`, all taking the next index from one counter.
// The caller waits only for indices a helper has already begun, never for a
// helper still queued, so a busy pool makes the loop slower and never stalls
// it. The first exception thrown by body is rethrown here once every begun
// index is done; the indices after it still run.
template <class Body>
void shared_loop(std::size_t count, unsigned helpers, const PostTask& post, const Body& body) {
  struct Shared {
    std::size_t count;
    const Body* body;  // read only while an index is taken, so only while the caller waits
    std::atomic<std::size_t> next{0};
    std::atomic<std::size_t> done{0};
    std::mutex failure_lock;
    std::exception_ptr failure;

    void work() {
      for (auto i = next.fetch_add(1); i < count; i = next.fetch_add(1)) {
        try {
          (*body)(i);
        } catch (...) {
          const std::lock_guard lock(failure_lock);
          if (!failure) failure = std::current_exception();
        }
        if (done.fetch_add(1) + 1 == count) done.notify_all();
      }
    }
  };
  if (count == 0) return;
  auto shared = std::make_shared<Shared>();
  shared->count = count;
  shared->body = &body;
  try {
    for (unsigned i = 0; post && i < helpers && i + 1 < count; ++i) post([shared] { shared->work(); });
  } catch (...) {
    // A helper that could not be handed over leaves its share to this thread.
  }
  shared->work();
  for (auto seen = shared->done.load(); seen < count; seen = shared->done.load()) shared->done.wait(seen);
  if (shared->failure) std::rethrow_exception(shared->failure);
}

}  // namespace halvicor
