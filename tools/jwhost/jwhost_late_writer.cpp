// A transform for the tests that answers, then leaves a program running that rewrites
// JWC_TEMP.TXT once the host has read it: what "start" without /w does to a host.
#include <poll.h>
#include <sys/inotify.h>
#include <unistd.h>

#include <fstream>

int main() {
  std::ofstream("JWC_TEMP.TXT", std::ios::binary | std::ios::trunc) << "h#first\r\n";
  int ready[2];
  if (pipe(ready) != 0) return 1;
  if (fork() == 0) {
    close(ready[0]);
    const int watch = inotify_init1(IN_CLOEXEC);
    if (watch < 0 || inotify_add_watch(watch, "JWC_TEMP.TXT", IN_CLOSE_NOWRITE) < 0) _exit(1);
    close(ready[1]);  // watching: the transform may end
    // The host's read of the answer; bounded only so that a broken run leaves nothing behind.
    pollfd p{watch, POLLIN, 0};
    if (poll(&p, 1, 120000) == 1)
      std::ofstream("JWC_TEMP.TXT", std::ios::binary | std::ios::trunc) << "h#late\r\n";
    _exit(0);
  }
  close(ready[1]);
  char c;
  while (read(ready[0], &c, 1) > 0) {
  }
  return 0;
}
