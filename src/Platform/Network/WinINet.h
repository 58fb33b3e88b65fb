// WinINet's HTTP client calls, carried out by libcurl.
//
// An internet handle opened with INTERNET_FLAG_ASYNC owns a worker thread: a send
// answers FALSE with ERROR_IO_PENDING, the worker runs the transfer and then calls the
// status callback with INTERNET_STATUS_REQUEST_COMPLETE and the request's context.
// Without the flag a send blocks until the answer has been read. Requests of one
// connection handle run one after another and reuse its TCP connection.
//
// What goes on the wire: the header text's lines as headers, the referrer as
// `Referer`, the agent as `User-Agent` unless the header text has one; no `Accept`
// header unless accept types are given, and never cookies. HTTPS always verifies the
// peer's certificate and host name; the flags that ask WinINet to ignore certificate
// errors are accepted and change nothing. Redirects are not followed and answers are
// read and dropped.
//
// At process end the layer waits at most two seconds for requests still running, then
// drops them without calling back.
#pragma once

#include "Platform/Kernel/Handles.h"
#include "Platform/Types.h"
#include "Platform/Win32/LastError.h"

using HINTERNET = void*;
using LPHINTERNET = HINTERNET*;
using INTERNET_PORT = WORD;

using INTERNET_STATUS_CALLBACK = void (*)(HINTERNET hInternet, DWORD_PTR dwContext, DWORD dwInternetStatus,
                                          LPVOID lpvStatusInformation, DWORD dwStatusInformationLength);
// What InternetSetStatusCallback answers for a handle it cannot use.
inline constexpr HandleConstant<INTERNET_STATUS_CALLBACK> INTERNET_INVALID_STATUS_CALLBACK{-1};

// The information of INTERNET_STATUS_REQUEST_COMPLETE.
struct INTERNET_ASYNC_RESULT {
    DWORD_PTR dwResult;
    DWORD dwError;
};
using LPINTERNET_ASYNC_RESULT = INTERNET_ASYNC_RESULT*;

// The information of INTERNET_STATUS_COOKIE_HISTORY.
struct INTERNET_COOKIE_HISTORY {
    BOOL fAccepted;
    BOOL fLeashed;
    BOOL fDowngraded;
    BOOL fRejected;
};

// InternetOpenA access types.
inline constexpr DWORD INTERNET_OPEN_TYPE_PRECONFIG = 0;
inline constexpr DWORD INTERNET_OPEN_TYPE_DIRECT = 1;
inline constexpr DWORD INTERNET_OPEN_TYPE_PROXY = 3;

inline constexpr DWORD INTERNET_SERVICE_HTTP = 3;

inline constexpr INTERNET_PORT INTERNET_INVALID_PORT_NUMBER = 0;
inline constexpr INTERNET_PORT INTERNET_DEFAULT_HTTP_PORT = 80;
inline constexpr INTERNET_PORT INTERNET_DEFAULT_HTTPS_PORT = 443;

// Handle flags.
inline constexpr DWORD INTERNET_FLAG_RELOAD = 0x80000000;
inline constexpr DWORD INTERNET_FLAG_ASYNC = 0x10000000;
inline constexpr DWORD INTERNET_FLAG_SECURE = 0x00800000;
inline constexpr DWORD INTERNET_FLAG_KEEP_CONNECTION = 0x00400000;
inline constexpr DWORD INTERNET_FLAG_NO_AUTO_REDIRECT = 0x00200000;
inline constexpr DWORD INTERNET_FLAG_NO_COOKIES = 0x00080000;
inline constexpr DWORD INTERNET_FLAG_IGNORE_CERT_DATE_INVALID = 0x00002000;
inline constexpr DWORD INTERNET_FLAG_IGNORE_CERT_CN_INVALID = 0x00001000;

// Status notifications.
inline constexpr DWORD INTERNET_STATUS_HANDLE_CLOSING = 70;
inline constexpr DWORD INTERNET_STATUS_REQUEST_COMPLETE = 100;
inline constexpr DWORD INTERNET_STATUS_COOKIE_HISTORY = 327;

// Error numbers of the calls (besides ERROR_IO_PENDING, ERROR_INVALID_HANDLE,
// ERROR_INVALID_PARAMETER, ERROR_NOT_SUPPORTED and ERROR_NOT_ENOUGH_MEMORY).
inline constexpr DWORD ERROR_INTERNET_TIMEOUT = 12002;
inline constexpr DWORD ERROR_INTERNET_INTERNAL_ERROR = 12004;
inline constexpr DWORD ERROR_INTERNET_INVALID_URL = 12005;
inline constexpr DWORD ERROR_INTERNET_UNRECOGNIZED_SCHEME = 12006;
inline constexpr DWORD ERROR_INTERNET_NAME_NOT_RESOLVED = 12007;
inline constexpr DWORD ERROR_INTERNET_OPERATION_CANCELLED = 12017;
inline constexpr DWORD ERROR_INTERNET_INCORRECT_HANDLE_TYPE = 12018;
inline constexpr DWORD ERROR_INTERNET_INCORRECT_HANDLE_STATE = 12019;
inline constexpr DWORD ERROR_INTERNET_CANNOT_CONNECT = 12029;
inline constexpr DWORD ERROR_INTERNET_CONNECTION_ABORTED = 12030;
inline constexpr DWORD ERROR_INTERNET_CONNECTION_RESET = 12031;
inline constexpr DWORD ERROR_INTERNET_SEC_CERT_DATE_INVALID = 12037;
inline constexpr DWORD ERROR_INTERNET_SEC_CERT_CN_INVALID = 12038;
inline constexpr DWORD ERROR_INTERNET_INVALID_CA = 12045;
inline constexpr DWORD ERROR_HTTP_INVALID_SERVER_RESPONSE = 12152;
inline constexpr DWORD ERROR_INTERNET_SECURITY_CHANNEL_ERROR = 12157;

// lpszProxy names the proxy of INTERNET_OPEN_TYPE_PROXY; PRECONFIG takes the proxy of
// the environment (http_proxy, https_proxy, no_proxy); DIRECT uses none.
HINTERNET InternetOpenA(LPCSTR lpszAgent, DWORD dwAccessType, LPCSTR lpszProxy, LPCSTR lpszProxyBypass,
                        DWORD dwFlags);

// Sets the callback of an internet, connection or request handle; handles made from it
// later take it over. Answers the previous one (null when none), or
// INTERNET_INVALID_STATUS_CALLBACK for a handle that is not open.
INTERNET_STATUS_CALLBACK InternetSetStatusCallback(HINTERNET hInternet,
                                                   INTERNET_STATUS_CALLBACK lpfnInternetCallback);

// INTERNET_SERVICE_HTTP only. Nothing is resolved or connected until the first send;
// port INTERNET_INVALID_PORT_NUMBER means 443 for secure requests and 80 otherwise.
// User names and passwords are not supported (ERROR_NOT_SUPPORTED).
HINTERNET InternetConnectA(HINTERNET hInternet, LPCSTR lpszServerName, INTERNET_PORT nServerPort,
                           LPCSTR lpszUserName, LPCSTR lpszPassword, DWORD dwService, DWORD dwFlags,
                           DWORD_PTR dwContext);

// lpszVerb null means "GET", lpszObjectName null means "/". lplpszAcceptTypes: a
// null-terminated list; its entries become one `Accept` header.
HINTERNET HttpOpenRequestA(HINTERNET hConnect, LPCSTR lpszVerb, LPCSTR lpszObjectName, LPCSTR lpszVersion,
                           LPCSTR lpszReferrer, LPCSTR* lplpszAcceptTypes, DWORD dwFlags,
                           DWORD_PTR dwContext);

// dwHeadersLength (DWORD)-1: the header text is zero-terminated. The optional data is
// copied. POST and PUT always carry a body (Content-Length 0 when there is none).
// A request handle is sent once.
BOOL HttpSendRequestA(HINTERNET hRequest, LPCSTR lpszHeaders, DWORD dwHeadersLength, LPVOID lpOptional,
                      DWORD dwOptionalLength);

// Closing a request handle whose transfer has not completed cancels it without a
// completion callback. Closing an internet or connection handle lets the requests
// made from it finish.
BOOL InternetCloseHandle(HINTERNET hInternet);
