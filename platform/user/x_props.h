// What the layer's X code reads alike on any connection (platform-internal):
// properties of 32-bit items, requests whose errors are the caller's, and
// whether a window manager runs.
#pragma once

#include <X11/Xlib.h>

#include <vector>

namespace pel::video {

// A property of 32-bit items (longs in Xlib's hands), at most `most` of
// them; empty when it is not there, of another type or format, or longer.
// Another client's bytes: the caller checks the values.
std::vector<unsigned long> ListProperty(Display* display, ::Window window, Atom name, Atom type, long most = 4096);

// Requests about windows that may go at any moment (other clients', or
// ours destroyed by another client): the errors of the requests made while
// it stands are the caller's to take, not the program's end; earlier
// requests' and other connections' go where they went. It waits for the
// server only while one of its requests is unanswered, so requests that
// all have replies cost no more round trips than themselves. One at a
// time, on the thread that owns the connection.
class ErrorTrap {
 public:
  explicit ErrorTrap(Display* display);
  ~ErrorTrap();
  ErrorTrap(const ErrorTrap&) = delete;
  ErrorTrap& operator=(const ErrorTrap&) = delete;
  // Whether a request failed so far (waits for the server's answers).
  bool Failed();

 private:
  static void Answered();
  static int Trap(Display* display, XErrorEvent* error);
  static inline Display* trapped_ = nullptr;
  static inline unsigned long first_ = 0;
  static inline int errors_ = 0;
  static inline int (*previous_)(Display*, XErrorEvent*) = nullptr;
};

// Whether a window manager runs: the root names its check window and that
// window names itself (EWMH); one that has exited leaves the root's
// properties behind.
bool WindowManagerRuns(Display* display);

}  // namespace pel::video
