// Key to screen: for each key named on the command line, types it into the window with xdotool
// and watches the window's pixels until they change. Prints one line a key: its name, the
// milliseconds from starting xdotool to the first changed picture, and how long xdotool itself
// ran (its start is part of the first figure). Between keys it waits for the window to settle.
//   quorvale_key_latency WINDOW_ID KEY...      (DISPLAY names the display)
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <spawn.h>
#include <sys/wait.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;

std::vector<char> Grab(Display* display, Window window, int width, int height) {
  XImage* image =
      XGetImage(display, window, 0, 0, static_cast<unsigned>(width), static_cast<unsigned>(height), AllPlanes, ZPixmap);
  if (!image) return {};
  const auto bytes = static_cast<std::size_t>(image->bytes_per_line) * static_cast<std::size_t>(height);
  std::vector<char> pixels(image->data, image->data + bytes);
  XDestroyImage(image);
  return pixels;
}

double Ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: %s WINDOW_ID KEY...\n", argv[0]);
    return 2;
  }
  Display* display = XOpenDisplay(nullptr);
  if (!display) return 2;
  const Window window = std::strtoul(argv[1], nullptr, 0);
  XWindowAttributes attributes;
  if (!XGetWindowAttributes(display, window, &attributes)) return 2;
  const int width = attributes.width, height = attributes.height;

  for (int k = 2; k < argc; ++k) {
    // Settled: no change for 300 ms.
    std::vector<char> before = Grab(display, window, width, height);
    for (auto quiet = Clock::now(); Clock::now() - quiet < std::chrono::milliseconds(300);) {
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
      std::vector<char> now = Grab(display, window, width, height);
      if (now != before) {
        before = std::move(now);
        quiet = Clock::now();
      }
    }
    char program[] = "xdotool", command[] = "key";
    char* args[] = {program, command, argv[k], nullptr};
    const auto start = Clock::now();
    pid_t pid = -1;
    if (posix_spawnp(&pid, program, nullptr, nullptr, args, environ) != 0) return 2;
    double changed = -1, ran = -1;
    int status = 0;
    while (Clock::now() - start < std::chrono::seconds(3) && (changed < 0 || ran < 0)) {
      if (ran < 0 && waitpid(pid, &status, WNOHANG) == pid) ran = Ms(Clock::now() - start);
      if (changed < 0 && Grab(display, window, width, height) != before) changed = Ms(Clock::now() - start);
    }
    if (ran < 0) waitpid(pid, &status, 0);
    std::printf("%s %.1f %.1f\n", argv[k], changed, ran);
    std::fflush(stdout);
  }
  XCloseDisplay(display);
  return 0;
}
