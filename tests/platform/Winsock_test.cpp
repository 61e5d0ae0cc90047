// The Winsock subset: events, event mode on sockets, error codes, and
// run-time library loading.
#include "platform/kernel.h"
#include "platform/winsock.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>
#include <unistd.h>

namespace {

// These tests drive socket, event and library-loading calls against real loopback connections and
// a real library. Pair builds a connected client and server on one thread; tests attach events to
// its sockets, cause traffic or closure from the other end, wait, and then read what was recorded.
// Waits that expect silence last at most 10 ms, while waits that expect an event from another
// party allow 5000 ms, so a lost event fails the test instead of hanging it.
struct Pair {
  SOCKET listener = INVALID_SOCKET, client = INVALID_SOCKET, server = INVALID_SOCKET;
  Pair() {
    listener = WSASocketW(AF_INET, SOCK_STREAM, 0, nullptr, 0, 0);
    // Zero initialisation leaves the port at 0, so bind picks a free one and parallel test runs
    // cannot collide.
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    EXPECT_EQ(bind(listener, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
    EXPECT_EQ(listen(listener, 1), 0);
    int len = sizeof a;
    // Writes the port that bind chose back into a; the connect below needs it.
    EXPECT_EQ(getsockname(listener, reinterpret_cast<sockaddr*>(&a), &len), 0);
    client = WSASocketW(AF_INET, SOCK_STREAM, 0, nullptr, 0, 0);
    // A blocking connect finishes as soon as the kernel has queued the connection in the listen
    // backlog, so accept can follow on the same thread.
    EXPECT_EQ(connect(client, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
    server = accept(listener, nullptr, nullptr);
    EXPECT_NE(server, INVALID_SOCKET);
  }
  ~Pair() {
    // A test that closes one of these sockets itself must set the member to INVALID_SOCKET, or the
    // handle would be closed twice.
    for (SOCKET s : {listener, client, server})
      if (s != INVALID_SOCKET) closesocket(s);
  }
};

}  // namespace

TEST(Winsock, StartupVersions) {
  WSADATA d;
  // MAKEWORD puts the major version in the low byte, which is why LOBYTE is checked against 2.
  EXPECT_EQ(WSAStartup(MAKEWORD(2, 0), &d), 0);
  EXPECT_EQ(LOBYTE(d.wVersion), 2);
  // Start-up errors come back as the return value, not through WSAGetLastError.
  EXPECT_EQ(WSAStartup(MAKEWORD(0, 9), &d), WSAVERNOTSUPPORTED);
  EXPECT_EQ(WSAStartup(MAKEWORD(2, 2), nullptr), WSAEFAULT);
  EXPECT_EQ(WSACleanup(), 0);
}

TEST(Winsock, PlainEventsWaitAndTimeOut) {
  WSAEVENT e[2] = {WSACreateEvent(), WSACreateEvent()};
  EXPECT_EQ(WSAWaitForMultipleEvents(2, e, FALSE, 10, FALSE), WSA_WAIT_TIMEOUT);
  WSASetEvent(e[1]);
  // The result is WSA_WAIT_EVENT_0 plus the index of the signalled event, so e[1] gives 1.
  EXPECT_EQ(WSAWaitForMultipleEvents(2, e, FALSE, WSA_INFINITE, FALSE), WSA_WAIT_EVENT_0 + 1);
  EXPECT_EQ(WSAWaitForMultipleEvents(2, e, FALSE, 0, FALSE), WSA_WAIT_EVENT_0 + 1);  // manual reset
  WSAResetEvent(e[1]);
  EXPECT_EQ(WSAWaitForMultipleEvents(2, e, FALSE, 0, FALSE), WSA_WAIT_TIMEOUT);
  // The short sleep lets the wait below begin first, so that it has to be woken and does not just
  // find the event set.
  std::thread t([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    WSASetEvent(e[0]);
  });
  EXPECT_EQ(WSAWaitForMultipleEvents(2, e, FALSE, 5000, FALSE), WSA_WAIT_EVENT_0);
  t.join();
  EXPECT_EQ(WSAWaitForMultipleEvents(2, e, TRUE, 0, FALSE), WSA_WAIT_FAILED);  // not supported, loudly
  WSACloseEvent(e[0]);
  WSACloseEvent(e[1]);
}

TEST(Winsock, EventModeReportsReadWriteAcceptAndClose) {
  Pair p;
  WSAEVENT e = WSACreateEvent();
  ASSERT_EQ(WSAEventSelect(p.server, e, FD_READ | FD_CLOSE), 0);
  EXPECT_EQ(WSAWaitForMultipleEvents(1, &e, FALSE, 10, FALSE), WSA_WAIT_TIMEOUT);
  // Non-blocking now.
  char buf[8];
  EXPECT_EQ(recv(p.server, buf, static_cast<int>(sizeof buf), 0), SOCKET_ERROR);
  EXPECT_EQ(WSAGetLastError(), WSAEWOULDBLOCK);
  ASSERT_EQ(send(p.client, "abc", 3, 0), 3);
  EXPECT_EQ(WSAWaitForMultipleEvents(1, &e, FALSE, 5000, FALSE), WSA_WAIT_EVENT_0);
  WSANETWORKEVENTS ne;
  // Takes the record and clears it: the next enumeration expects FD_CLOSE alone, without this
  // FD_READ.
  ASSERT_EQ(WSAEnumNetworkEvents(p.server, e, &ne), 0);
  EXPECT_EQ(ne.lNetworkEvents, FD_READ);
  EXPECT_EQ(recv(p.server, buf, static_cast<int>(sizeof buf), 0), 3);
  closesocket(p.client);
  p.client = INVALID_SOCKET;
  EXPECT_EQ(WSAWaitForMultipleEvents(1, &e, FALSE, 5000, FALSE), WSA_WAIT_EVENT_0);
  ASSERT_EQ(WSAEnumNetworkEvents(p.server, e, &ne), 0);
  EXPECT_EQ(ne.lNetworkEvents, FD_CLOSE);
  // Writing to the closed peer never kills the process.
  int r = 0;
  // The first sends may succeed, since the bytes only enter the local buffer until the peer's
  // reset arrives; the loop therefore retries up to 100 times.
  for (int i = 0; i < 100 && r != SOCKET_ERROR; ++i) r = send(p.server, "x", 1, 0);
  EXPECT_EQ(r, SOCKET_ERROR);

  WSAEVENT le = WSACreateEvent();
  ASSERT_EQ(WSAEventSelect(p.listener, le, FD_ACCEPT), 0);
  // Pair has already accepted its one connection, so nothing is pending on the listener.
  EXPECT_EQ(WSAWaitForMultipleEvents(1, &le, FALSE, 10, FALSE), WSA_WAIT_TIMEOUT);
  WSACloseEvent(le);
  WSACloseEvent(e);
}

TEST(Winsock, NonBlockingConnectEndsWithFdConnectAndItsError) {
  // A bound port that does not listen refuses; a listening one accepts.
  Pair p;
  // Staying bound without listening keeps the port reserved, so no other program can start
  // accepting on it during the test.
  const SOCKET closedPort = WSASocketW(AF_INET, SOCK_STREAM, 0, nullptr, 0, 0);
  sockaddr_in refused{};
  refused.sin_family = AF_INET;
  refused.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ASSERT_EQ(bind(closedPort, reinterpret_cast<sockaddr*>(&refused), sizeof refused), 0);
  int len = sizeof refused;
  ASSERT_EQ(getsockname(closedPort, reinterpret_cast<sockaddr*>(&refused), &len), 0);
  sockaddr_in open{};
  len = sizeof open;
  ASSERT_EQ(getsockname(p.listener, reinterpret_cast<sockaddr*>(&open), &len), 0);

  for (const sockaddr_in* to : {&refused, &open}) {
    const SOCKET s = WSASocketW(AF_INET, SOCK_STREAM, 0, nullptr, 0, 0);
    WSAEVENT e = WSACreateEvent();
    ASSERT_EQ(WSAEventSelect(s, e, FD_CONNECT), 0);
    // A loopback connect may also finish at once; FD_CONNECT must be recorded either way, so only
    // the wait is conditional.
    if (connect(s, reinterpret_cast<const sockaddr*>(to), sizeof *to) != 0) {
      EXPECT_EQ(WSAGetLastError(), WSAEWOULDBLOCK);
      EXPECT_EQ(WSAWaitForMultipleEvents(1, &e, FALSE, 5000, FALSE), WSA_WAIT_EVENT_0);
    }
    WSANETWORKEVENTS ne;
    ASSERT_EQ(WSAEnumNetworkEvents(s, e, &ne), 0);
    EXPECT_EQ(ne.lNetworkEvents, FD_CONNECT);
    // iErrorCode is indexed by the bit number, not by the FD_CONNECT mask.
    EXPECT_EQ(ne.iErrorCode[FD_CONNECT_BIT], to == &refused ? WSAECONNREFUSED : 0);
    WSACloseEvent(e);
    closesocket(s);
  }
  closesocket(closedPort);
}

TEST(Winsock, BadHandlesGiveWinsockErrors) {
  char b[1];
  EXPECT_EQ(recv(INVALID_SOCKET, b, 1, 0), SOCKET_ERROR);
  EXPECT_EQ(WSAGetLastError(), WSAENOTSOCK);
  EXPECT_EQ(WSASocketW(AF_INET, SOCK_STREAM, 0, nullptr, 0, 1), INVALID_SOCKET);
  EXPECT_EQ(WSAGetLastError(), WSAEINVAL);
  Pair p;
  WSAEVENT e = WSACreateEvent();
  // The mask holds a bit outside the FD_ events, and the whole selection is refused.
  EXPECT_EQ(WSAEventSelect(p.server, e, 0x4000), SOCKET_ERROR);
  WSACloseEvent(e);
}

TEST(DynLib, LoadsZlibByItsWindowsName) {
  HMODULE z = LoadLibraryW(L"zlib.dll");
  ASSERT_NE(z, nullptr);
  EXPECT_NE(GetProcAddress(z, "compress2"), nullptr);
  EXPECT_NE(GetProcAddress(z, "uncompress"), nullptr);
  EXPECT_EQ(GetProcAddress(z, "no_such_function"), nullptr);
  EXPECT_EQ(FreeLibrary(z), TRUE);
  EXPECT_EQ(LoadLibraryW(L"missing_library.dll"), nullptr);
  EXPECT_EQ(LoadLibraryW(nullptr), nullptr);
}

TEST(Winsock, TwoThreadsWaitOnOneSocketWithTheirOwnEvents) {
  Pair p;
  WSAEVENT reader = WSACreateEvent(), writer = WSACreateEvent();
  ASSERT_EQ(WSAEventSelect(p.server, reader, FD_READ | FD_CLOSE), 0);
  // A second selection (the sending thread's) leaves the first in place.
  ASSERT_EQ(WSAEventSelect(p.server, writer, FD_WRITE | FD_CLOSE), 0);
  // A fresh connection has room in its send buffer, so the writer's event is signalled without any
  // traffic.
  EXPECT_EQ(WSAWaitForMultipleEvents(1, &writer, FALSE, 5000, FALSE), WSA_WAIT_EVENT_0);
  std::thread t([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    send(p.client, "z", 1, 0);
  });
  EXPECT_EQ(WSAWaitForMultipleEvents(1, &reader, FALSE, 5000, FALSE), WSA_WAIT_EVENT_0);
  t.join();
  WSANETWORKEVENTS ne;
  // Each event keeps its own record: this one shows no FD_WRITE, although the socket is writable.
  ASSERT_EQ(WSAEnumNetworkEvents(p.server, reader, &ne), 0);
  EXPECT_EQ(ne.lNetworkEvents, FD_READ);
  ASSERT_EQ(WSAEnumNetworkEvents(p.server, writer, &ne), 0);
  EXPECT_EQ(ne.lNetworkEvents, FD_WRITE);
  WSACloseEvent(writer);
  // The byte "z" was never received, so the reader is signalled again even after the enumeration;
  // closing the writer's event must not end the reader's selection.
  EXPECT_EQ(WSAWaitForMultipleEvents(1, &reader, FALSE, 0, FALSE), WSA_WAIT_EVENT_0);
  WSACloseEvent(reader);
}
