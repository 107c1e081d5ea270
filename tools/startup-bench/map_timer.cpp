// Times a program's start to the moment its first top-level window is mapped on the X server, from
// the MapNotify event itself rather than by polling for the window.
//
//   voxpile_map_timer PROGRAM [ARGS...]      (DISPLAY names the server)
//
// Watches the root window for mapped children, then starts the program. Prints
//   start_us=<wall-clock microseconds since the epoch just before the program was started>
//   mapped_us=<microseconds from the start to the MapNotify of its first ordinary window>
// as soon as the window is mapped, then waits for the program to end and exits with its status.
// Override-redirect windows (menus, tooltips) are not the program's window and are passed over.
#include <X11/Xlib.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>

namespace {

long long wallMicroseconds() {
  timespec now{};
  clock_gettime(CLOCK_REALTIME, &now);
  return static_cast<long long>(now.tv_sec) * 1000000LL + now.tv_nsec / 1000;
}

long long monotonicMicroseconds() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<long long>(now.tv_sec) * 1000000LL + now.tv_nsec / 1000;
}

int waitFor(pid_t child) {
  int status = 0;
  while (waitpid(child, &status, 0) < 0) {
    if (errno != EINTR) return 1;
  }
  if (WIFEXITED(status)) return WEXITSTATUS(status);
  return 128 + (WIFSIGNALED(status) ? WTERMSIG(status) : 0);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: %s PROGRAM [ARGS...]\n", argv[0]);
    return 2;
  }
  Display* display = XOpenDisplay(nullptr);
  if (display == nullptr) {
    std::fprintf(stderr, "%s: cannot open the display\n", argv[0]);
    return 1;
  }
  XSelectInput(display, DefaultRootWindow(display), SubstructureNotifyMask);
  // The selection is in place on the server before the program can map anything.
  XSync(display, False);

  const long long startWall = wallMicroseconds();
  const long long start = monotonicMicroseconds();
  const pid_t child = fork();
  if (child < 0) {
    std::perror("fork");
    return 1;
  }
  if (child == 0) {
    close(ConnectionNumber(display));
    execvp(argv[1], argv + 1);
    std::fprintf(stderr, "%s: cannot start %s: %s\n", argv[0], argv[1], std::strerror(errno));
    _exit(127);
  }

  // Another program may map windows on the same server; the display is assumed to be private to
  // the run, as the benchmark script arranges.
  bool mappedWindow = false;
  while (!mappedWindow) {
    while (!mappedWindow && XPending(display) > 0) {
      XEvent event{};
      XNextEvent(display, &event);
      mappedWindow = event.type == MapNotify && !event.xmap.override_redirect;
    }
    if (mappedWindow) break;
    pollfd connection{ConnectionNumber(display), POLLIN, 0};
    poll(&connection, 1, 100);
    int status = 0;
    if (waitpid(child, &status, WNOHANG) == child) {
      std::fprintf(stderr, "%s: %s ended before it mapped a window\n", argv[0], argv[1]);
      return 1;
    }
  }
  const long long mapped = monotonicMicroseconds() - start;
  std::printf("start_us=%lld\nmapped_us=%lld\n", startWall, mapped);
  std::fflush(stdout);
  XCloseDisplay(display);
  return waitFor(child);
}
