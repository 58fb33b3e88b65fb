// The HTTP client's WinINet status callback. It runs on WinINet's threads and touches
// only the record of the request that completes; it writes to the standard output,
// never to the program log.
#pragma once

#include "Platform/Network/WinINet.h"

// INTERNET_STATUS_REQUEST_COMPLETE: closes the request, prints
// "Status: Request complete: <body>" and frees the request's HttpRequestRecord (the
// context). INTERNET_STATUS_COOKIE_HISTORY: prints a line per flag that is set. Every
// other status: nothing.
void HttpStatusCallback(HINTERNET hInternet, DWORD_PTR dwContext, DWORD dwInternetStatus,
                        LPVOID lpvStatusInformation, DWORD dwStatusInformationLength);
