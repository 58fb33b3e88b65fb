// Security identifiers and token membership: what the system needs to ask whether
// the user is an administrator.
//
// The process token is a member of Everyone, of Users and, when the process runs
// as root or GLIMM_USER_ADMIN is "1" (and not when it is "0"), of Administrators.
#pragma once

#include "Platform/Types.h"

using PSID = void*;
using PBOOL = BOOL*;

struct SID_IDENTIFIER_AUTHORITY {
    BYTE Value[6];
};
using PSID_IDENTIFIER_AUTHORITY = SID_IDENTIFIER_AUTHORITY*;

inline constexpr SID_IDENTIFIER_AUTHORITY SECURITY_WORLD_SID_AUTHORITY{{0, 0, 0, 0, 0, 1}};
inline constexpr SID_IDENTIFIER_AUTHORITY SECURITY_NT_AUTHORITY{{0, 0, 0, 0, 0, 5}};

inline constexpr DWORD SECURITY_WORLD_RID = 0x00000000;
inline constexpr DWORD SECURITY_BUILTIN_DOMAIN_RID = 0x00000020;
inline constexpr DWORD DOMAIN_ALIAS_RID_ADMINS = 0x00000220;
inline constexpr DWORD DOMAIN_ALIAS_RID_USERS = 0x00000221;

// Builds a SID of 1 to 8 sub-authorities (the first nSubAuthorityCount of the eight
// values); free it with FreeSid.
BOOL AllocateAndInitializeSid(PSID_IDENTIFIER_AUTHORITY pIdentifierAuthority, BYTE nSubAuthorityCount,
                              DWORD nSubAuthority0, DWORD nSubAuthority1, DWORD nSubAuthority2,
                              DWORD nSubAuthority3, DWORD nSubAuthority4, DWORD nSubAuthority5,
                              DWORD nSubAuthority6, DWORD nSubAuthority7, PSID* pSid);
// Null on success.
PVOID FreeSid(PSID pSid);
// A null TokenHandle means the caller's own token.
BOOL CheckTokenMembership(HANDLE TokenHandle, PSID SidToCheck, PBOOL IsMember);
