// jwhost: a few threads at once. std::thread on Linux; Windows' own threads in the Windows
// builds, whose runtime (MinGW-w64's win32 thread model) has no std::thread or std::mutex.
#pragma once

#include <cstddef>
#include <functional>

#ifndef _WIN32
#include <mutex>
#endif

namespace jwhost {

// fn(0) … fn(threads - 1), each on a thread of its own; returns when all have ended. One
// runs on the calling thread alone.
void RunThreads(std::size_t threads, const std::function<void(std::size_t)>& fn);

// A lock between those threads (for std::lock_guard).
class Lock {
 public:
  void lock();
  void unlock();

 private:
#ifdef _WIN32
  void* srw_ = nullptr;  // an SRWLOCK, one pointer, unlocked when null
#else
  std::mutex m_;
#endif
};

}  // namespace jwhost
