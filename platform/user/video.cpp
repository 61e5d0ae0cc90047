#include "platform/user/video.h"

#include "platform/kernel.h"

#include <SDL.h>

#include <cstdlib>
#include <mutex>
#include <string>
#include <thread>

namespace pel::video {
namespace {

enum class State { NotTried, Running, Failed };

struct Video {
  std::mutex lock;
  State state = State::NotTried;
  std::thread::id owner;
  std::string failure;  // SDL's reason when video could not start
};

Video& V() {
  static Video* v = new Video;  // never destroyed: windows may outlive statics
  return *v;
}

void DebugLine(const std::string& text) { OutputDebugStringA((text + "\n").c_str()); }

// The one set of attributes for every GL surface; see the header.
bool SetGlAttributes() {
  struct Attr {
    SDL_GLattr attr;
    int value;
  };
  static const Attr attrs[] = {
      {SDL_GL_CONTEXT_MAJOR_VERSION, 4},
      {SDL_GL_CONTEXT_MINOR_VERSION, 5},
      {SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE},
      {SDL_GL_CONTEXT_FLAGS, SDL_GL_CONTEXT_DEBUG_FLAG},
      {SDL_GL_RED_SIZE, 8},
      {SDL_GL_GREEN_SIZE, 8},
      {SDL_GL_BLUE_SIZE, 8},
      {SDL_GL_ALPHA_SIZE, 0},
      {SDL_GL_DOUBLEBUFFER, 1},
      {SDL_GL_DEPTH_SIZE, 0},
      {SDL_GL_STENCIL_SIZE, 0},
  };
  for (const Attr& a : attrs) {
    if (SDL_GL_SetAttribute(a.attr, a.value) != 0) return false;
  }
  return true;
}

// SDL tries its drivers in turn when none is named, Wayland's among them,
// whose client library complains on stderr when it has no runtime folder to
// find a compositor in. Without one (nor a path to its socket) no Wayland
// display can be reached: X11 alone is tried then, which says nothing.
void LeaveOutUnreachableWayland() {
  const char* named = SDL_GetHint(SDL_HINT_VIDEODRIVER);
  if (named != nullptr && *named != '\0') return;
  const char* socket = std::getenv("WAYLAND_DISPLAY");
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  if ((socket != nullptr && socket[0] == '/') || (runtime != nullptr && *runtime != '\0')) return;
  SDL_SetHint(SDL_HINT_VIDEODRIVER, "x11");
}

// A failure goes to the debugger output (Acquire); the program that asked
// for a window says what it means for it.
State Start(Video& v) {
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  const char* named = SDL_GetHint(SDL_HINT_VIDEODRIVER);
  const std::string asked = named != nullptr ? named : "";
  LeaveOutUnreachableWayland();
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
    v.failure = SDL_GetError();
    return State::Failed;
  }
  // With no display SDL falls back to its off-screen driver by itself; a
  // program whose windows nobody can see must fail instead. Tests ask for
  // that driver by name.
  const char* driver = SDL_GetCurrentVideoDriver();
  bool invisible = driver != nullptr && (SDL_strcmp(driver, "offscreen") == 0 || SDL_strcmp(driver, "dummy") == 0);
  if (invisible && SDL_strcasecmp(asked.c_str(), driver) != 0) {
    v.failure = std::string("only the ") + driver + " video driver is available";
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    return State::Failed;
  }
  if (!SetGlAttributes()) {
    v.failure = std::string("GL attributes: ") + SDL_GetError();
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    return State::Failed;
  }
  // Closing the last window ends nothing by itself: the program's own
  // WM_DESTROY / PostQuitMessage decide that.
  SDL_EventState(SDL_QUIT, SDL_IGNORE);
  // Under X the window manager's geometry and state in the server's order
  // (sdl_window.cpp); other drivers keep SDL's window events alone.
  if (SDL_strcmp(SDL_GetCurrentVideoDriver(), "x11") == 0) SDL_EventState(SDL_SYSWMEVENT, SDL_ENABLE);
  WatchForLostDisplay();
  return State::Running;
}

}  // namespace

bool Acquire(const char* caller) {
  Video& v = V();
  std::lock_guard<std::mutex> guard(v.lock);
  if (v.state == State::NotTried) {
    v.state = Start(v);
    if (v.state == State::Running) v.owner = std::this_thread::get_id();
  }
  if (v.state == State::Failed) {
    DebugLine(std::string(caller) + ": no display: set DISPLAY or SDL_VIDEODRIVER=offscreen (" + v.failure + ")");
    SetLastError(ERROR_DEVICE_NOT_AVAILABLE);
    return false;
  }
  if (v.owner != std::this_thread::get_id()) {
    DebugLine(std::string(caller) + ": windows and the device belong to the thread that started video");
    SetLastError(ERROR_ACCESS_DENIED);
    return false;
  }
  return true;
}

bool Started() {
  Video& v = V();
  std::lock_guard<std::mutex> guard(v.lock);
  return v.state == State::Running;
}

bool OnX11() {
  if (!Started()) return false;
  const char* driver = SDL_GetCurrentVideoDriver();
  return driver != nullptr && SDL_strcmp(driver, "x11") == 0;
}

bool OnOwnerThread() {
  Video& v = V();
  std::lock_guard<std::mutex> guard(v.lock);
  return v.state == State::Running && v.owner == std::this_thread::get_id();
}

namespace {
// Set and called on the video thread only.
SurfaceHandler surfaceGoing = nullptr;
}  // namespace

void SetSurfaceGoingHandler(SurfaceHandler handler) { surfaceGoing = handler; }

void SurfaceGoing(SDL_Window* window) {
  if (surfaceGoing != nullptr) surfaceGoing(window);
}

}  // namespace pel::video
