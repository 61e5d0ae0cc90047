// x11_rogue: an X client that makes the mistakes other programs on a desktop
// make, so that the whole-program checks can see the program under test
// outlive them. Each request names a window of this client's that is gone
// by the time the program answers.
//   x11_rogue clipboard          asks the CLIPBOARD's owner for UTF8_STRING
//                                into a requestor window destroyed at once,
//                                as a clipboard tool that quits or crashes
//                                does; prints the owner's window id
//   x11_rogue dnd <wid> [list]   sends XdndEnter, XdndPosition and XdndDrop
//                                to the window from a source window that no
//                                longer exists, as a dragging program that
//                                crashed leaves them; with "list" the enter
//                                offers four types, so the target reads the
//                                source's XdndTypeList
//   x11_rogue dnd <wid> badatom  the same from a source window that lives,
//                                its first type an atom that does not exist
//   x11_rogue random <wid> <n>   n client messages of made-up types and
//                                data (the drag's types among them), as a
//                                broken or hostile program sends; the same
//                                ones at every run
//   x11_rogue adopt <wid> [<ms>] reparents the window into a window of its
//                                own and exits without putting it in a
//                                save-set, as a broken embedder or window
//                                manager does: the server destroys the
//                                window with this client's; with ms it
//                                holds the window that long first, as one
//                                that crashes a while later, once the
//                                window's owner has long taken the move in
//   x11_rogue fake-configure <wid> <x> <y> <w> <h> [<about>]
//                                sends the window a made-up ConfigureNotify
//                                (send_event set, StructureNotifyMask) that
//                                claims that place and size, as any client
//                                may: the server moves nothing; about: the
//                                window it names as configured (a window id,
//                                or root), the window itself unless given
//   x11_rogue fake-destroy <wid> sends the window a made-up DestroyNotify
//                                (send_event set, StructureNotifyMask) as if
//                                it were gone, as any client may: the server
//                                destroys nothing
// Exit status 0 once the requests reached the server, 1 on a failure (one
// line on stderr), 2 on bad use.
#include "x11_connection.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <cstdint>
#include <string>
#include <thread>
#include <vector>

namespace {

int Usage() {
  std::fprintf(stderr,
               "usage: x11_rogue clipboard\n"
               "       x11_rogue dnd <wid> [list|badatom]\n"
               "       x11_rogue random <wid> <count>\n"
               "       x11_rogue adopt <wid> [<ms>]\n"
               "       x11_rogue fake-configure <wid> <x> <y> <w> <h> [<about>]\n"
               "       x11_rogue fake-destroy <wid>\n");
  return 2;
}

// A window id as xdotool prints it; 0 when the text is not one.
unsigned long WindowId(const char* text) {
  errno = 0;
  char* end = nullptr;
  const unsigned long id = std::strtoul(text, &end, 0);
  if (errno != 0 || end == text || *end != '\0' || id > 0x1FFFFFFFul) return 0;
  return id;
}

int Fail(const std::string& what) {
  std::fprintf(stderr, "x11_rogue: %s\n", what.c_str());
  return 1;
}

using Connection = e2e::XConnection;

// A window of this client's, never mapped: only its id is needed.
Window MakeWindow(Display* display) {
  return XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, 1, 1, 0, 0, 0);
}

int Clipboard() {
  Connection x;
  Display* display = x.get();
  if (display == nullptr) return Fail("cannot open the display");
  const Atom clipboard = XInternAtom(display, "CLIPBOARD", False);
  const Window owner = XGetSelectionOwner(display, clipboard);
  if (owner == None) return Fail("nobody owns the CLIPBOARD");
  const Window requestor = MakeWindow(display);
  XConvertSelection(display, clipboard, XInternAtom(display, "UTF8_STRING", False),
                    XInternAtom(display, "X11_ROGUE", False), requestor, CurrentTime);
  // The server sends the request on to the owner before it takes this
  // destroy, and the owner's answer comes after both.
  XDestroyWindow(display, requestor);
  XSync(display, False);
  if (e2e::FirstXError() != 0)
    return Fail("the server refused a request (error " + std::to_string(e2e::FirstXError()) + ")");
  std::printf("0x%lx\n", owner);
  return 0;
}

void SendClientMessage(Display* display, Window target, Atom type, const long (&data)[5]) {
  XEvent event{};
  event.xclient.type = ClientMessage;
  event.xclient.window = target;
  event.xclient.message_type = type;
  event.xclient.format = 32;
  for (int i = 0; i < 5; ++i) event.xclient.data.l[i] = data[i];
  XSendEvent(display, target, False, NoEventMask, &event);
}

// How the drag's enter goes wrong.
enum class Drag { kGoneSource, kGoneSourceWithList, kUnknownType };

int Dnd(const char* windowText, Drag kind) {
  const unsigned long id = WindowId(windowText);
  if (id == 0) return Usage();
  const auto target = static_cast<Window>(id);
  Connection x;
  Display* display = x.get();
  if (display == nullptr) return Fail("cannot open the display");
  const auto atom = [display](const char* name) { return static_cast<long>(XInternAtom(display, name, False)); };
  const Window source = MakeWindow(display);
  if (kind != Drag::kUnknownType) XDestroyWindow(display, source);
  const auto from = static_cast<long>(source);
  constexpr long kVersion = 5;
  // Bit 0 of the enter's flags: more types than its three, in the source's
  // XdndTypeList.
  const bool list = kind == Drag::kGoneSourceWithList;
  const long flags = (kVersion << 24) | (list ? 1 : 0);
  // No server hands out atoms this high before it has made millions.
  constexpr long kNoSuchAtom = 0x1FFFFF00;
  const long enter[5] = {from, flags, kind == Drag::kUnknownType ? kNoSuchAtom : atom("text/uri-list"),
                         atom("text/plain"), list ? atom("UTF8_STRING") : static_cast<long>(None)};
  SendClientMessage(display, target, atom("XdndEnter"), enter);
  int rootX = 0, rootY = 0;
  Window child = None;
  XTranslateCoordinates(display, target, DefaultRootWindow(display), 20, 20, &rootX, &rootY, &child);
  const long position[5] = {from, 0, (static_cast<long>(rootX) << 16) | rootY, CurrentTime, atom("XdndActionCopy")};
  SendClientMessage(display, target, atom("XdndPosition"), position);
  const long drop[5] = {from, 0, CurrentTime, 0, 0};
  SendClientMessage(display, target, atom("XdndDrop"), drop);
  XSync(display, False);
  if (e2e::FirstXError() != 0)
    return Fail("window " + std::string(windowText) + ": the server refused a request (error " +
                std::to_string(e2e::FirstXError()) + ")");
  return 0;
}

int Random(const char* windowText, const char* countText) {
  const unsigned long id = WindowId(windowText);
  char* end = nullptr;
  const long count = std::strtol(countText, &end, 10);
  if (id == 0 || end == countText || *end != '\0' || count < 1 || count > 100000) return Usage();
  Connection x;
  Display* display = x.get();
  if (display == nullptr) return Fail("cannot open the display");
  const char* drags[] = {"XdndEnter", "XdndPosition", "XdndLeave", "XdndDrop", "XdndStatus", "XdndFinished"};
  std::vector<long> types;
  for (const char* name : drags) types.push_back(static_cast<long>(XInternAtom(display, name, False)));
  // A fixed sequence (a linear congruential one), so that a failure comes
  // back at the next run.
  std::uint32_t state = 20261216u;
  const auto next = [&state] {
    state = state * 1664525u + 1013904223u;
    return state;
  };
  const Window live = MakeWindow(display);
  for (long i = 0; i < count; ++i) {
    long data[5];
    for (long& d : data) d = static_cast<long>(next() >> 3);
    // Windows the messages name: a live one, a gone one, the target itself.
    if (next() % 3 == 0) data[0] = static_cast<long>(live);
    if (next() % 5 == 0) data[0] = static_cast<long>(id);
    const bool drag = next() % 2 == 0;
    const long type = drag ? types[next() % types.size()] : static_cast<long>(next() % 4096);
    // A drag message names a protocol version a target reads (up to 5).
    if (drag) data[1] = static_cast<long>(((next() % 6) << 24) | (next() & 0xFFFF));
    SendClientMessage(display, static_cast<Window>(id), type, data);
  }
  XSync(display, False);
  if (e2e::FirstXError() != 0)
    return Fail("window " + std::string(windowText) + ": the server refused a request (error " +
                std::to_string(e2e::FirstXError()) + ")");
  return 0;
}

int Adopt(const char* windowText, const char* holdText) {
  const unsigned long id = WindowId(windowText);
  char* end = nullptr;
  const long hold = holdText == nullptr ? 0 : std::strtol(holdText, &end, 10);
  if (id == 0 || (holdText != nullptr && (end == holdText || *end != '\0' || hold < 0 || hold > 60000))) return Usage();
  Connection x;
  Display* display = x.get();
  if (display == nullptr) return Fail("cannot open the display");
  const Window holder = MakeWindow(display);
  XReparentWindow(display, static_cast<Window>(id), holder, 0, 0);
  XSync(display, False);
  if (e2e::FirstXError() != 0)
    return Fail("window " + std::string(windowText) + ": the server refused a request (error " +
                std::to_string(e2e::FirstXError()) + ")");
  if (hold > 0) std::this_thread::sleep_for(std::chrono::milliseconds(hold));
  // The connection's close destroys the holder and the window in it.
  return 0;
}

// Sends the window a made-up notice on its StructureNotify, as another
// client may: what only the server's own word must tell apart.
int SendMadeUp(const char* windowText, XEvent& event) {
  Connection x;
  Display* display = x.get();
  if (display == nullptr) return Fail("cannot open the display");
  XSendEvent(display, event.xany.window, False, StructureNotifyMask, &event);
  XSync(display, False);
  if (e2e::FirstXError() != 0)
    return Fail("window " + std::string(windowText) + ": the server refused a request (error " +
                std::to_string(e2e::FirstXError()) + ")");
  return 0;
}

// A made-up notice of a move and resize, on the window itself (its
// StructureNotify listeners get it), as a window manager's own notices of a
// move come: only the server's answer tells the two apart.
int FakeConfigure(char** args, const char* aboutText) {
  const unsigned long id = WindowId(args[0]);
  long values[4] = {};
  for (int i = 0; i < 4; ++i) {
    char* end = nullptr;
    errno = 0;
    values[i] = std::strtol(args[i + 1], &end, 10);
    const bool size = i >= 2;
    if (errno != 0 || end == args[i + 1] || *end != '\0' || values[i] < (size ? 1 : -32768) || values[i] > 32767)
      return Usage();
  }
  if (id == 0) return Usage();
  const auto window = static_cast<Window>(id);
  Window about = window;
  if (aboutText != nullptr && std::string(aboutText) == "root") {
    Connection x;
    if (x.get() == nullptr) return Fail("cannot open the display");
    about = DefaultRootWindow(x.get());
  } else if (aboutText != nullptr) {
    about = static_cast<Window>(WindowId(aboutText));
    if (about == 0) return Usage();
  }
  XEvent event{};
  event.xconfigure.type = ConfigureNotify;
  event.xconfigure.event = window;
  event.xconfigure.window = about;
  event.xconfigure.x = static_cast<int>(values[0]);
  event.xconfigure.y = static_cast<int>(values[1]);
  event.xconfigure.width = static_cast<int>(values[2]);
  event.xconfigure.height = static_cast<int>(values[3]);
  event.xconfigure.border_width = 0;
  event.xconfigure.above = None;
  event.xconfigure.override_redirect = False;
  return SendMadeUp(args[0], event);
}

// ---- fake-destroy
// A made-up notice that the window was destroyed, on the window itself (its
// StructureNotify listeners get it), as the server's own notice comes: only
// send_event tells the two apart.
int FakeDestroy(const char* windowText) {
  const unsigned long id = WindowId(windowText);
  if (id == 0) return Usage();
  const auto window = static_cast<Window>(id);
  XEvent event{};
  event.xdestroywindow.type = DestroyNotify;
  event.xdestroywindow.event = window;
  event.xdestroywindow.window = window;
  return SendMadeUp(windowText, event);
}
// ---- end of fake-destroy

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) return Usage();
  const std::string command = argv[1];
  if (command == "clipboard" && argc == 2) return Clipboard();
  if (command == "dnd" && argc == 3) return Dnd(argv[2], Drag::kGoneSource);
  if (command == "dnd" && argc == 4 && std::strcmp(argv[3], "list") == 0)
    return Dnd(argv[2], Drag::kGoneSourceWithList);
  if (command == "dnd" && argc == 4 && std::strcmp(argv[3], "badatom") == 0) return Dnd(argv[2], Drag::kUnknownType);
  if (command == "random" && argc == 4) return Random(argv[2], argv[3]);
  if (command == "adopt" && (argc == 3 || argc == 4)) return Adopt(argv[2], argc == 4 ? argv[3] : nullptr);
  if (command == "fake-configure" && (argc == 7 || argc == 8))
    return FakeConfigure(argv + 2, argc == 8 ? argv[7] : nullptr);
  if (command == "fake-destroy" && argc == 3) return FakeDestroy(argv[2]);
  return Usage();
}
