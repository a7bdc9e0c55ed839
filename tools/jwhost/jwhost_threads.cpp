// jwhost: a few threads at once.
#include "tools/jwhost/jwhost_threads.h"

#include <vector>

#ifdef _WIN32
#include <windows.h>
#else
#include <thread>
#endif

namespace jwhost {

#ifdef _WIN32

namespace {

// Runs one function on several threads, each call with its own index, and offers a lock for what
// the calls share. On Windows a Task carries the function and index through CreateThread's single
// pointer, and Start unpacks it. RunThreads joins every thread before returning, so the borrowed
// function outlives its users.
struct Task {
  const std::function<void(std::size_t)>* fn;
  std::size_t index;
};

DWORD WINAPI Start(void* p) {
  const Task* t = static_cast<const Task*>(p);
  (*t->fn)(t->index);
  return 0;
}

}  // namespace

void RunThreads(std::size_t threads, const std::function<void(std::size_t)>& fn) {
  if (threads <= 1) {
    if (threads == 1) fn(0);
    return;
  }
  // Sized once, before any thread starts: growing it later would move the tasks whose addresses
  // the threads hold.
  std::vector<Task> tasks(threads);
  std::vector<HANDLE> handles;
  for (std::size_t k = 0; k < threads; ++k) {
    tasks[k] = {&fn, k};
    HANDLE h = CreateThread(nullptr, 0, Start, &tasks[k], 0, nullptr);
    // Without a thread of its own, its share runs here.
    if (h == nullptr)
      fn(k);
    else
      handles.push_back(h);
  }
  for (HANDLE h : handles) {
    WaitForSingleObject(h, INFINITE);
    CloseHandle(h);
  }
}

// The header stores the lock as a plain pointer, so the casts below need an SRWLOCK of the same
// size.
static_assert(sizeof(SRWLOCK) == sizeof(void*));

void Lock::lock() {
  AcquireSRWLockExclusive(reinterpret_cast<PSRWLOCK>(&srw_));
}

void Lock::unlock() {
  ReleaseSRWLockExclusive(reinterpret_cast<PSRWLOCK>(&srw_));
}

#else

void RunThreads(std::size_t threads, const std::function<void(std::size_t)>& fn) {
  if (threads <= 1) {
    if (threads == 1) fn(0);
    return;
  }
  std::vector<std::thread> pool;
  // Here each thread gets its own copy of fn, unlike the pointer shared on Windows.
  for (std::size_t k = 0; k < threads; ++k) pool.emplace_back(fn, k);
  for (auto& t : pool) t.join();
}

void Lock::lock() {
  m_.lock();
}

void Lock::unlock() {
  m_.unlock();
}

#endif

}  // namespace jwhost
