// Windows Sockets subset over BSD sockets: start-up, the SOCKET forms of the
// socket calls, Winsock error codes, and event mode (WSAEventSelect,
// WSAWaitForMultipleEvents, WSAEnumNetworkEvents) over poll and eventfd.
//
// Address records and name resolution (sockaddr, addrinfo, getaddrinfo,
// freeaddrinfo, AF_*, SOCK_*, IPPROTO_*) are the POSIX ones, which have the
// same names and fields the Winsock code uses.
#pragma once

#include "platform/win32_types.h"

#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>

using SOCKET = UINT_PTR;
#define INVALID_SOCKET (static_cast<SOCKET>(~static_cast<SOCKET>(0)))
#define SOCKET_ERROR (-1)

#ifndef MAKEWORD
#define MAKEWORD(low, high) \
  (static_cast<WORD>((static_cast<BYTE>(low)) | (static_cast<WORD>(static_cast<BYTE>(high)) << 8)))
#endif
#ifndef LOBYTE
#define LOBYTE(w) (static_cast<BYTE>(static_cast<DWORD_PTR>(w) & 0xff))
#define HIBYTE(w) (static_cast<BYTE>((static_cast<DWORD_PTR>(w) >> 8) & 0xff))
#endif

struct WSADATA {
  WORD wVersion;
  WORD wHighVersion;
  char szDescription[257];
  char szSystemStatus[129];
  unsigned short iMaxSockets;
  unsigned short iMaxUdpDg;
  char* lpVendorInfo;
};
using LPWSADATA = WSADATA*;

// Error codes (WSAGetLastError and WSAStartup results).
#define WSAEINTR 10004
#define WSAEBADF 10009
#define WSAEACCES 10013
#define WSAEFAULT 10014
#define WSAEINVAL 10022
#define WSAEMFILE 10024
#define WSAEWOULDBLOCK 10035
#define WSAEINPROGRESS 10036
#define WSAEALREADY 10037
#define WSAENOTSOCK 10038
#define WSAEMSGSIZE 10040
#define WSAEAFNOSUPPORT 10047
#define WSAEADDRINUSE 10048
#define WSAEADDRNOTAVAIL 10049
#define WSAENETUNREACH 10051
#define WSAECONNABORTED 10053
#define WSAECONNRESET 10054
#define WSAENOBUFS 10055
#define WSAEISCONN 10056
#define WSAENOTCONN 10057
#define WSAESHUTDOWN 10058
#define WSAETIMEDOUT 10060
#define WSAECONNREFUSED 10061
#define WSAEHOSTUNREACH 10065
#define WSAEPROCLIM 10067
#define WSASYSNOTREADY 10091
#define WSAVERNOTSUPPORTED 10092
#define WSANOTINITIALISED 10093

// Network events.
#define FD_READ 0x01
#define FD_WRITE 0x02
#define FD_OOB 0x04
#define FD_ACCEPT 0x08
#define FD_CONNECT 0x10
#define FD_CLOSE 0x20
#define FD_MAX_EVENTS 10
#define FD_READ_BIT 0
#define FD_WRITE_BIT 1
#define FD_OOB_BIT 2
#define FD_ACCEPT_BIT 3
#define FD_CONNECT_BIT 4
#define FD_CLOSE_BIT 5

using WSAEVENT = HANDLE;
#define WSA_INVALID_EVENT (static_cast<WSAEVENT>(nullptr))
#define WSA_MAXIMUM_WAIT_EVENTS 64
#define WSA_WAIT_EVENT_0 0u
#define WSA_WAIT_TIMEOUT 258u
#define WSA_WAIT_FAILED 0xFFFFFFFFu
#define WSA_INFINITE 0xFFFFFFFFu

struct WSANETWORKEVENTS {
  long lNetworkEvents;
  int iErrorCode[FD_MAX_EVENTS];
};
using LPWSANETWORKEVENTS = WSANETWORKEVENTS*;

#define SD_RECEIVE 0
#define SD_SEND 1
#define SD_BOTH 2

// Start-up: version 1.1 up to 2.2 is supported. A null data pointer gives
// WSAEFAULT, a lower version WSAVERNOTSUPPORTED. Returns 0 on success.
int WSAStartup(WORD versionRequested, WSADATA* data);
// SOCKET_ERROR (WSANOTINITIALISED) without a matching start-up.
int WSACleanup();
int WSAGetLastError();
void WSASetLastError(int error);

// A socket (close-on-exec). Protocol information, groups and flags are not
// supported: anything but null/0 fails with WSAEINVAL.
SOCKET WSASocketW(int af, int type, int protocol, void* protocolInfo, unsigned group, DWORD flags);
int closesocket(SOCKET s);
int shutdown(SOCKET s, int how);
int bind(SOCKET s, const sockaddr* name, int nameLength);
int listen(SOCKET s, int backlog);
// The accepted socket takes the listening socket's non-blocking mode, as on
// Windows.
SOCKET accept(SOCKET s, sockaddr* address, int* addressLength);
int connect(SOCKET s, const sockaddr* name, int nameLength);
int getsockname(SOCKET s, sockaddr* name, int* nameLength);
int setsockopt(SOCKET s, int level, int name, const char* value, int length);
// Lengths are int, as in Winsock: a size_t length would also match the POSIX
// form, so cast it. Never raises SIGPIPE: a closed peer gives SOCKET_ERROR
// (WSAECONNRESET).
int send(SOCKET s, const char* buffer, int length, int flags);
int recv(SOCKET s, char* buffer, int length, int flags);

// Manual-reset event objects.
WSAEVENT WSACreateEvent();
BOOL WSACloseEvent(WSAEVENT event);
BOOL WSASetEvent(WSAEVENT event);
BOOL WSAResetEvent(WSAEVENT event);
// Associates the socket with the event for the given FD_* events and makes
// the socket non-blocking (it stays so, as on Windows). Unlike Windows, each
// event keeps its own selection: two threads may each wait on the same
// socket with their own event without cancelling each other. A null event
// with no events changes nothing but the blocking mode. An event counts as
// signalled while it is set or while one of its socket's selected
// conditions holds (level-triggered: FD_WRITE holds while there is room to
// send, FD_READ while data waits).
int WSAEventSelect(SOCKET s, WSAEVENT event, long networkEvents);
// Waits for any one of the events (waitAll must be FALSE; alertable is
// ignored). Returns WSA_WAIT_EVENT_0 + the lowest signalled index,
// WSA_WAIT_TIMEOUT or WSA_WAIT_FAILED.
DWORD WSAWaitForMultipleEvents(DWORD count, const WSAEVENT* events, BOOL waitAll, DWORD timeoutMs, BOOL alertable);
// The socket's current conditions among the events selected on the given
// event (all events without one); resets the event when one is given.
int WSAEnumNetworkEvents(SOCKET s, WSAEVENT event, WSANETWORKEVENTS* events);
