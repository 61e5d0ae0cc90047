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
// Exit status 0 once the requests reached the server, 1 on a failure (one
// line on stderr), 2 on bad use.
#include "x11_connection.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

int Usage() {
  std::fprintf(stderr,
               "usage: x11_rogue clipboard\n"
               "       x11_rogue dnd <wid> [list]\n");
  return 2;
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

void SendXdnd(Display* display, Window target, Atom type, const long (&data)[5]) {
  XEvent event{};
  event.xclient.type = ClientMessage;
  event.xclient.window = target;
  event.xclient.message_type = type;
  event.xclient.format = 32;
  for (int i = 0; i < 5; ++i) event.xclient.data.l[i] = data[i];
  XSendEvent(display, target, False, NoEventMask, &event);
}

int Dnd(const char* windowText, bool list) {
  errno = 0;
  char* end = nullptr;
  const unsigned long id = std::strtoul(windowText, &end, 0);
  if (errno != 0 || end == windowText || *end != '\0' || id == 0 || id > 0x1FFFFFFFul) return Usage();
  const auto target = static_cast<Window>(id);
  Connection x;
  Display* display = x.get();
  if (display == nullptr) return Fail("cannot open the display");
  const auto atom = [display](const char* name) { return static_cast<long>(XInternAtom(display, name, False)); };
  const Window source = MakeWindow(display);
  XDestroyWindow(display, source);
  const auto from = static_cast<long>(source);
  constexpr long kVersion = 5;
  // Bit 0 of the enter's flags: more types than its three, in the source's
  // XdndTypeList.
  const long flags = (kVersion << 24) | (list ? 1 : 0);
  const long enter[5] = {from, flags, atom("text/uri-list"), atom("text/plain"),
                         list ? atom("UTF8_STRING") : static_cast<long>(None)};
  SendXdnd(display, target, atom("XdndEnter"), enter);
  int rootX = 0, rootY = 0;
  Window child = None;
  XTranslateCoordinates(display, target, DefaultRootWindow(display), 20, 20, &rootX, &rootY, &child);
  const long position[5] = {from, 0, (static_cast<long>(rootX) << 16) | rootY, CurrentTime, atom("XdndActionCopy")};
  SendXdnd(display, target, atom("XdndPosition"), position);
  const long drop[5] = {from, 0, CurrentTime, 0, 0};
  SendXdnd(display, target, atom("XdndDrop"), drop);
  XSync(display, False);
  if (e2e::FirstXError() != 0)
    return Fail("window " + std::string(windowText) + ": the server refused a request (error " +
                std::to_string(e2e::FirstXError()) + ")");
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) return Usage();
  const std::string command = argv[1];
  if (command == "clipboard" && argc == 2) return Clipboard();
  if (command == "dnd" && argc == 3) return Dnd(argv[2], false);
  if (command == "dnd" && argc == 4 && std::strcmp(argv[3], "list") == 0) return Dnd(argv[2], true);
  return Usage();
}
