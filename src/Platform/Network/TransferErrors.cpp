#include "Platform/Network/Transfer.h"

namespace Platform::Network {

namespace {

// OpenSSL's verification results that WinINet reports as errors of their own. A chain
// that fails stops the handshake with its reason; a trusted certificate for another
// name fails curl's own host check afterwards, which reports "unspecified" (or "ok",
// or OpenSSL's name mismatch when the library checked the name).
constexpr long kCertificateOk = 0;
constexpr long kCertificateUnspecified = 1;
constexpr long kCertificateNotYetValid = 9;
constexpr long kCertificateExpired = 10;
constexpr long kHostNameMismatch = 62;

DWORD CertificateError(long verifyResult)
{
    if (verifyResult == kCertificateOk || verifyResult == kCertificateUnspecified ||
        verifyResult == kHostNameMismatch)
        return ERROR_INTERNET_SEC_CERT_CN_INVALID;
    if (verifyResult == kCertificateNotYetValid || verifyResult == kCertificateExpired)
        return ERROR_INTERNET_SEC_CERT_DATE_INVALID;
    return ERROR_INTERNET_INVALID_CA;
}

} // namespace

DWORD WinInetErrorOf(int curlCode, long certificateVerifyResult)
{
    switch (static_cast<CURLcode>(curlCode)) {
    case CURLE_OK:
        return ERROR_SUCCESS;
    case CURLE_UNSUPPORTED_PROTOCOL:
        return ERROR_INTERNET_UNRECOGNIZED_SCHEME;
    case CURLE_URL_MALFORMAT:
        return ERROR_INTERNET_INVALID_URL;
    case CURLE_COULDNT_RESOLVE_PROXY:
    case CURLE_COULDNT_RESOLVE_HOST:
        return ERROR_INTERNET_NAME_NOT_RESOLVED;
    case CURLE_COULDNT_CONNECT:
        return ERROR_INTERNET_CANNOT_CONNECT;
    case CURLE_OPERATION_TIMEDOUT:
        return ERROR_INTERNET_TIMEOUT;
    case CURLE_WEIRD_SERVER_REPLY:
    case CURLE_GOT_NOTHING:
        return ERROR_HTTP_INVALID_SERVER_RESPONSE;
    case CURLE_SEND_ERROR:
    case CURLE_RECV_ERROR:
        return ERROR_INTERNET_CONNECTION_RESET;
    case CURLE_PEER_FAILED_VERIFICATION:
        return CertificateError(certificateVerifyResult);
    case CURLE_SSL_CONNECT_ERROR:
    case CURLE_SSL_CERTPROBLEM:
    case CURLE_SSL_CIPHER:
    case CURLE_SSL_CACERT_BADFILE:
        return ERROR_INTERNET_SECURITY_CHANNEL_ERROR;
    case CURLE_ABORTED_BY_CALLBACK:
        return ERROR_INTERNET_OPERATION_CANCELLED;
    case CURLE_OUT_OF_MEMORY:
        return ERROR_NOT_ENOUGH_MEMORY;
    default:
        return ERROR_INTERNET_INTERNAL_ERROR;
    }
}

} // namespace Platform::Network
