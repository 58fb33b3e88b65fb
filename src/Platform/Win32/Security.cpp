/*
 * Builds security identifiers on the heap and answers whether the current user belongs to the
 * group one names. A caller allocates a SID, passes it to the membership check and frees it
 * afterwards. The check recognises three fixed SIDs by authority and sub-authorities; two are
 * granted to everybody, and the administrators' one depends on an environment variable or else the
 * effective user id.
 */
#include "Platform/Win32/Security.h"

#include "Platform/Win32/LastError.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <cstring>
#include <unistd.h>

namespace {

// A SID as the layer keeps it. The tag tells a SID of ours from any other pointer.
struct Sid {
    static constexpr uint32_t kTag = 0x53494431; // "SID1"
    uint32_t tag = kTag;
    SID_IDENTIFIER_AUTHORITY authority{};
    std::array<DWORD, 8> subAuthorities{};
    BYTE count = 0;
};

bool SameAuthority(const SID_IDENTIFIER_AUTHORITY& a, const SID_IDENTIFIER_AUTHORITY& b)
{
    return std::memcmp(a.Value, b.Value, sizeof a.Value) == 0;
}

// The match is exact in length as well as content: the counts are compared first, so a SID with
// extra sub-authorities fails and std::equal stays within the array.
bool Is(const Sid& sid, const SID_IDENTIFIER_AUTHORITY& authority, std::initializer_list<DWORD> rids)
{
    return SameAuthority(sid.authority, authority) && sid.count == rids.size() &&
           std::equal(rids.begin(), rids.end(), sid.subAuthorities.begin());
}

bool UserIsAdministrator()
{
    // An empty variable counts as unset and falls through to the user id. Any other text than "1"
    // means no administrator, even for root.
    if (const char* forced = std::getenv("GLIMM_USER_ADMIN"); forced != nullptr && *forced != '\0')
        return std::strcmp(forced, "1") == 0;
    return geteuid() == 0;
}

bool TokenHolds(const Sid& sid)
{
    if (Is(sid, SECURITY_WORLD_SID_AUTHORITY, {SECURITY_WORLD_RID}))
        return true;
    if (Is(sid, SECURITY_NT_AUTHORITY, {SECURITY_BUILTIN_DOMAIN_RID, DOMAIN_ALIAS_RID_USERS}))
        return true;
    if (Is(sid, SECURITY_NT_AUTHORITY, {SECURITY_BUILTIN_DOMAIN_RID, DOMAIN_ALIAS_RID_ADMINS}))
        return UserIsAdministrator();
    // An unknown SID is an ordinary "not a member", not a failed call.
    return false;
}

} // namespace

BOOL AllocateAndInitializeSid(PSID_IDENTIFIER_AUTHORITY pIdentifierAuthority, BYTE nSubAuthorityCount,
                              DWORD nSubAuthority0, DWORD nSubAuthority1, DWORD nSubAuthority2,
                              DWORD nSubAuthority3, DWORD nSubAuthority4, DWORD nSubAuthority5,
                              DWORD nSubAuthority6, DWORD nSubAuthority7, PSID* pSid)
{
    if (pIdentifierAuthority == nullptr || pSid == nullptr || nSubAuthorityCount == 0 ||
        nSubAuthorityCount > 8) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    auto sid = new Sid;
    sid->authority = *pIdentifierAuthority;
    sid->subAuthorities = {nSubAuthority0, nSubAuthority1, nSubAuthority2, nSubAuthority3,
                           nSubAuthority4, nSubAuthority5, nSubAuthority6, nSubAuthority7};
    // Values past the count are cleared, so whatever the caller passed there is not kept. A count
    // of 2 keeps the first two and zeroes six.
    std::fill(sid->subAuthorities.begin() + nSubAuthorityCount, sid->subAuthorities.end(), 0);
    sid->count = nSubAuthorityCount;
    *pSid = sid;
    return TRUE;
}

PVOID FreeSid(PSID pSid)
{
    // The caller owns the SID from AllocateAndInitializeSid until it hands it back here.
    delete static_cast<Sid*>(pSid);
    return nullptr;
}

BOOL CheckTokenMembership(HANDLE TokenHandle, PSID SidToCheck, PBOOL IsMember)
{
    const auto* sid = static_cast<const Sid*>(SidToCheck);
    if (TokenHandle != nullptr || sid == nullptr || IsMember == nullptr || sid->tag != Sid::kTag) {
        // When both the token and another argument are bad, the token's error is the one reported.
        SetLastError(TokenHandle != nullptr ? ERROR_INVALID_HANDLE : ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    *IsMember = TokenHolds(*sid) ? TRUE : FALSE;
    return TRUE;
}
