// x11_tool: the few X11 requests the whole-program checks need that xdotool
// does not make the right way.
//   x11_tool close <wid>          asks the window to close (WM_DELETE_WINDOW),
//                                 as a window manager's close button does;
//                                 xdotool's windowclose destroys it instead
//   x11_tool managed              whether a window manager manages the
//                                 screen (holds the root's redirection,
//                                 EWMH or not): status 0 when one does
//   x11_tool shot <wid|root> <png> saves the window's pixels as RGBA PNG
//   x11_tool probe <png> <x> <y> [<x> <y>...]  prints each pixel as "r g b a"
//   x11_tool dark <png> <x0> <y0> <x1> <y1> <max>
//                                 prints how many pixels of [x0, x1) x [y0, y1)
//                                 have red, green and blue all at most max
//                                 (text and carets on a light box)
//   x11_tool differ <png> <png>  prints how many pixels differ in red, green
//                                 or blue, then their bounds "x0 y0 x1 y1"
//                                 (end exclusive) when any do; pictures of
//                                 two sizes are a failure
//   x11_tool first-map <class> <seconds>
//                                 watches the root for the first window of
//                                 that WM_CLASS (name or class) to be mapped;
//                                 prints "watching" once it watches, then
//                                 "x y w h ms": the geometry the server had
//                                 for it at its first map (relative to its
//                                 parent then: the root without a window
//                                 manager) and the milliseconds from its
//                                 creation to that map
// Exit status 0 on success, 1 on a failure (one line on stderr), 2 on bad use.
#include "x11_connection.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <stb_image.h>
#include <stb_image_write.h>
#include <sys/select.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <vector>

namespace {

int Usage() {
  std::fprintf(stderr,
               "usage: x11_tool close <wid>\n"
               "       x11_tool managed\n"
               "       x11_tool shot <wid|root> <png>\n"
               "       x11_tool probe <png> <x> <y> [<x> <y>...]\n"
               "       x11_tool dark <png> <x0> <y0> <x1> <y1> <max>\n"
               "       x11_tool differ <png> <png>\n"
               "       x11_tool first-map <class> <seconds>\n");
  return 2;
}

int Fail(const std::string& what) {
  std::fprintf(stderr, "x11_tool: %s\n", what.c_str());
  return 1;
}

// A whole decimal or 0x-hexadecimal number, nothing else.
bool ParseNumber(const char* text, unsigned long long max, unsigned long long* out) {
  if (text == nullptr || *text == '\0' || *text == '-' || *text == '+') return false;
  errno = 0;
  char* end = nullptr;
  const unsigned long long value = std::strtoull(text, &end, 0);
  if (errno != 0 || *end != '\0' || value > max) return false;
  *out = value;
  return true;
}

std::string XErrorText(Display* display, int code) {
  char text[256] = {};
  XGetErrorText(display, code, text, sizeof text);
  return text;
}

using Connection = e2e::XConnection;

bool ParseWindow(Display* display, const char* text, Window* window) {
  if (std::strcmp(text, "root") == 0) {
    *window = DefaultRootWindow(display);
    return true;
  }
  unsigned long long id = 0;
  if (!ParseNumber(text, 0x1FFFFFFFull, &id) || id == 0) return false;  // X ids have 29 bits
  *window = static_cast<Window>(id);
  return true;
}

int Close(const char* windowText) {
  Connection x;
  if (x.get() == nullptr) return Fail("cannot open the display");
  Window window = 0;
  if (!ParseWindow(x.get(), windowText, &window) || window == DefaultRootWindow(x.get()))
    return Fail(std::string("not a window id: ") + windowText);
  const Atom protocols = XInternAtom(x.get(), "WM_PROTOCOLS", False);
  const Atom deleteWindow = XInternAtom(x.get(), "WM_DELETE_WINDOW", False);
  // Only a window that takes part in the protocol can be asked; the others
  // would ignore the message and the caller would wait for nothing.
  Atom* list = nullptr;
  int count = 0;
  bool takesPart = false;
  if (XGetWMProtocols(x.get(), window, &list, &count) != 0) {
    for (int i = 0; i < count; ++i) takesPart = takesPart || list[i] == deleteWindow;
    XFree(list);
  }
  XSync(x.get(), False);
  if (e2e::FirstXError() != 0)
    return Fail("window " + std::string(windowText) + ": " + XErrorText(x.get(), e2e::FirstXError()));
  if (!takesPart) return Fail("window " + std::string(windowText) + " does not accept WM_DELETE_WINDOW");

  XEvent event{};
  event.xclient.type = ClientMessage;
  event.xclient.window = window;
  event.xclient.message_type = protocols;
  event.xclient.format = 32;
  event.xclient.data.l[0] = static_cast<long>(deleteWindow);
  event.xclient.data.l[1] = CurrentTime;
  XSendEvent(x.get(), window, False, NoEventMask, &event);
  XSync(x.get(), False);
  if (e2e::FirstXError() != 0)
    return Fail("sending to " + std::string(windowText) + ": " + XErrorText(x.get(), e2e::FirstXError()));
  return 0;
}

// One colour channel of a true-colour pixel, scaled to 0-255.
class Channel {
 public:
  explicit Channel(unsigned long mask) : mask_(mask) {
    if (mask_ == 0) return;
    while (((mask_ >> shift_) & 1) == 0) ++shift_;
    max_ = mask_ >> shift_;
  }
  unsigned char operator()(unsigned long pixel) const {
    if (max_ == 0) return 0;
    return static_cast<unsigned char>((((pixel & mask_) >> shift_) * 255 + max_ / 2) / max_);
  }

 private:
  unsigned long mask_;
  int shift_ = 0;
  unsigned long max_ = 0;
};

int Shot(const char* windowText, const char* pngPath) {
  Connection x;
  if (x.get() == nullptr) return Fail("cannot open the display");
  Window window = 0;
  if (!ParseWindow(x.get(), windowText, &window)) return Fail(std::string("not a window id: ") + windowText);
  XWindowAttributes attributes{};
  const Status got = XGetWindowAttributes(x.get(), window, &attributes);
  XSync(x.get(), False);
  if (got == 0 || e2e::FirstXError() != 0) return Fail("window " + std::string(windowText) + " does not exist");
  if (attributes.map_state != IsViewable) return Fail("window " + std::string(windowText) + " is not on screen");
  // GL windows may get a DirectColor visual; its default colour map is the
  // identity, so both read as masks of red, green and blue.
  if (attributes.visual == nullptr ||
      (attributes.visual->c_class != TrueColor && attributes.visual->c_class != DirectColor))
    return Fail("window " + std::string(windowText) + " has no true-colour visual");

  XImage* image = XGetImage(x.get(), window, 0, 0, attributes.width, attributes.height, AllPlanes, ZPixmap);
  XSync(x.get(), False);
  if (image == nullptr || e2e::FirstXError() != 0) {
    if (image != nullptr) XDestroyImage(image);
    // BadMatch: part of the window lies off the screen.
    return Fail("cannot read window " + std::string(windowText) + " (is it wholly on screen?)");
  }
  const int width = attributes.width, height = attributes.height;
  std::vector<unsigned char> rgba(static_cast<size_t>(width) * height * 4);
  const Channel red(attributes.visual->red_mask), green(attributes.visual->green_mask),
      blue(attributes.visual->blue_mask);
  for (int y = 0; y < height; ++y) {
    for (int xx = 0; xx < width; ++xx) {
      const unsigned long pixel = XGetPixel(image, xx, y);
      unsigned char* out = &rgba[(static_cast<size_t>(y) * width + xx) * 4];
      out[0] = red(pixel);
      out[1] = green(pixel);
      out[2] = blue(pixel);
      out[3] = 255;
    }
  }
  XDestroyImage(image);
  // A scenario takes dozens of shots of the whole screen: trying every row
  // filter, as stb does by default, takes most of a shot's time.
  stbi_write_force_png_filter = 0;
  stbi_write_png_compression_level = 1;
  if (stbi_write_png(pngPath, width, height, 4, rgba.data(), width * 4) == 0)
    return Fail(std::string("cannot write ") + pngPath);
  return 0;
}

// One line "r g b a" per point, in the order given; the picture is read once.
int Probe(const char* pngPath, int count, char** points) {
  int width = 0, height = 0, channels = 0;
  unsigned char* pixels = stbi_load(pngPath, &width, &height, &channels, 4);
  if (pixels == nullptr) return Fail(std::string("cannot read ") + pngPath + ": " + stbi_failure_reason());
  std::string out;
  for (int i = 0; i + 1 < count; i += 2) {
    unsigned long long x = 0, y = 0;
    if (!ParseNumber(points[i], INT_MAX, &x) || !ParseNumber(points[i + 1], INT_MAX, &y)) {
      stbi_image_free(pixels);
      return Usage();
    }
    if (x >= static_cast<unsigned long long>(width) || y >= static_cast<unsigned long long>(height)) {
      stbi_image_free(pixels);
      return Fail("(" + std::to_string(x) + ", " + std::to_string(y) + ") is outside the " + std::to_string(width) +
                  " x " + std::to_string(height) + " picture");
    }
    const unsigned char* p = &pixels[(y * width + x) * 4];
    out += std::to_string(p[0]) + " " + std::to_string(p[1]) + " " + std::to_string(p[2]) + " " + std::to_string(p[3]) +
           "\n";
  }
  std::fputs(out.c_str(), stdout);
  stbi_image_free(pixels);
  return 0;
}

int Dark(char** args) {
  unsigned long long v[5] = {};
  for (int i = 0; i < 5; ++i)
    if (!ParseNumber(args[i + 1], INT_MAX, &v[i])) return Usage();
  int width = 0, height = 0, channels = 0;
  unsigned char* pixels = stbi_load(args[0], &width, &height, &channels, 4);
  if (pixels == nullptr) return Fail(std::string("cannot read ") + args[0] + ": " + stbi_failure_reason());
  const unsigned long long x1 = std::min<unsigned long long>(v[2], width);
  const unsigned long long y1 = std::min<unsigned long long>(v[3], height);
  long count = 0;
  for (unsigned long long y = v[1]; y < y1; ++y) {
    for (unsigned long long x = v[0]; x < x1; ++x) {
      const unsigned char* p = &pixels[(y * width + x) * 4];
      if (p[0] <= v[4] && p[1] <= v[4] && p[2] <= v[4]) ++count;
    }
  }
  stbi_image_free(pixels);
  std::printf("%ld\n", count);
  return 0;
}

int Differ(const char* firstPath, const char* secondPath) {
  int w[2] = {}, h[2] = {}, channels = 0;
  unsigned char* pixels[2] = {stbi_load(firstPath, &w[0], &h[0], &channels, 4),
                              stbi_load(secondPath, &w[1], &h[1], &channels, 4)};
  const auto done = [&](int status) {
    for (unsigned char* p : pixels) stbi_image_free(p);
    return status;
  };
  for (int i = 0; i < 2; ++i)
    if (pixels[i] == nullptr)
      return done(Fail(std::string("cannot read ") + (i == 0 ? firstPath : secondPath) + ": " + stbi_failure_reason()));
  if (w[0] != w[1] || h[0] != h[1])
    return done(Fail("the pictures are " + std::to_string(w[0]) + " x " + std::to_string(h[0]) + " and " +
                     std::to_string(w[1]) + " x " + std::to_string(h[1])));
  long count = 0;
  int x0 = w[0], y0 = h[0], x1 = 0, y1 = 0;
  for (int y = 0; y < h[0]; ++y) {
    for (int x = 0; x < w[0]; ++x) {
      const std::size_t at = (static_cast<std::size_t>(y) * w[0] + x) * 4;
      if (std::memcmp(pixels[0] + at, pixels[1] + at, 3) == 0) continue;
      ++count;
      x0 = std::min(x0, x);
      y0 = std::min(y0, y);
      x1 = std::max(x1, x + 1);
      y1 = std::max(y1, y + 1);
    }
  }
  if (count == 0)
    std::printf("0\n");
  else
    std::printf("%ld %d %d %d %d\n", count, x0, y0, x1, y1);
  return done(0);
}

// Only one client may redirect the root's substructure: the window manager.
int Managed() {
  Connection connection;
  Display* display = connection.get();
  if (display == nullptr) return Fail("cannot open the display");
  XSelectInput(display, DefaultRootWindow(display), SubstructureRedirectMask);
  XSync(display, False);
  if (e2e::FirstXError() == BadAccess) return 0;
  if (e2e::FirstXError() != 0)
    return Fail("selecting the root's redirection: " + XErrorText(display, e2e::FirstXError()));
  XSelectInput(display, DefaultRootWindow(display), NoEventMask);
  XSync(display, False);
  return 1;
}

bool HasClass(Display* display, Window window, const std::string& name) {
  XClassHint hint{};
  if (XGetClassHint(display, window, &hint) == 0) return false;
  const bool match =
      (hint.res_name != nullptr && name == hint.res_name) || (hint.res_class != nullptr && name == hint.res_class);
  if (hint.res_name != nullptr) XFree(hint.res_name);
  if (hint.res_class != nullptr) XFree(hint.res_class);
  return match;
}

// The place a window is first shown at is the one a person sees, whatever
// the program moves it to afterwards: only events in the server's order tell
// it. Each top-level window is watched from its creation (its own structure
// too: a window manager takes it off the root before it maps it); the one
// mapped first with the class is the answer.
int FirstMap(const char* name, const char* secondsText) {
  unsigned long long seconds = 0;
  if (!ParseNumber(secondsText, 600, &seconds) || seconds == 0) return Usage();
  Connection x;
  Display* display = x.get();
  if (display == nullptr) return Fail("cannot open the display");
  XSelectInput(display, DefaultRootWindow(display), SubstructureNotifyMask);
  XSync(display, False);
  std::printf("watching\n");
  std::fflush(stdout);
  using Clock = std::chrono::steady_clock;
  struct Seen {
    int x, y, w, h;
    Clock::time_point created;
  };
  std::map<Window, Seen> seen;
  const auto print = [](const Seen& w) {
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - w.created).count();
    std::printf("%d %d %d %d %lld\n", w.x, w.y, w.w, w.h, static_cast<long long>(ms));
    return 0;
  };
  const auto until = Clock::now() + std::chrono::seconds(seconds);
  const int fd = ConnectionNumber(display);
  for (;;) {
    while (XPending(display) == 0) {
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(until - Clock::now()).count();
      if (left <= 0)
        return Fail(std::string("no window of class ") + name + " was mapped within " + secondsText + " s");
      fd_set fds;
      FD_ZERO(&fds);
      FD_SET(fd, &fds);
      timeval tv{static_cast<time_t>(left / 1000), static_cast<suseconds_t>(left % 1000 * 1000)};
      select(fd + 1, &fds, nullptr, nullptr, &tv);
    }
    XEvent event;
    XNextEvent(display, &event);
    if (event.type == CreateNotify && event.xcreatewindow.parent == DefaultRootWindow(display) &&
        !event.xcreatewindow.override_redirect) {
      const XCreateWindowEvent& c = event.xcreatewindow;
      seen[c.window] = {c.x, c.y, c.width, c.height, Clock::now()};
      // A window gone already leaves an error behind: nothing to watch.
      XSelectInput(display, c.window, StructureNotifyMask);
      // A window manager may have framed and mapped it before the selection
      // took: its map then went to the frame's watchers only. (On the root
      // the root's own notice is still on its way.)
      XWindowAttributes now{};
      ::Window root = 0, parent = 0, *children = nullptr;
      unsigned count = 0;
      if (XGetWindowAttributes(display, c.window, &now) != 0 && now.map_state != IsUnmapped &&
          XQueryTree(display, c.window, &root, &parent, &children, &count) != 0) {
        if (children != nullptr) XFree(children);
        if (parent != root && HasClass(display, c.window, name)) {
          seen[c.window] = {now.x, now.y, now.width, now.height, seen[c.window].created};
          return print(seen[c.window]);
        }
      }
    } else if (event.type == ConfigureNotify) {
      const auto it = seen.find(event.xconfigure.window);
      if (it != seen.end()) {
        const XConfigureEvent& c = event.xconfigure;
        it->second = {c.x, c.y, c.width, c.height, it->second.created};
      }
    } else if (event.type == ReparentNotify) {
      const auto it = seen.find(event.xreparent.window);
      if (it != seen.end()) {
        it->second.x = event.xreparent.x;
        it->second.y = event.xreparent.y;
      }
    } else if (event.type == DestroyNotify) {
      seen.erase(event.xdestroywindow.window);
    } else if (event.type == MapNotify) {
      const auto it = seen.find(event.xmap.window);
      if (it == seen.end() || !HasClass(display, it->first, name)) continue;
      return print(it->second);
    }
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) return Usage();
  const std::string command = argv[1];
  if (command == "close" && argc == 3) return Close(argv[2]);
  if (command == "managed" && argc == 2) return Managed();
  if (command == "shot" && argc == 4) return Shot(argv[2], argv[3]);
  if (command == "probe" && argc >= 5 && (argc - 3) % 2 == 0) return Probe(argv[2], argc - 3, argv + 3);
  if (command == "dark" && argc == 8) return Dark(argv + 2);
  if (command == "differ" && argc == 4) return Differ(argv[2], argv[3]);
  if (command == "first-map" && argc == 4) return FirstMap(argv[2], argv[3]);
  return Usage();
}
