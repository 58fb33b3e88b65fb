/*
 * Checks group membership answers for security identifiers built from an authority and a list of
 * numbers. Whether the user is an administrator comes from the GLIMM_USER_ADMIN environment
 * variable, which the tests set and the fixture removes again. Membership compares the whole
 * identifier: authority, count and numbers.
 */
#include "Platform/Win32/Security.h"
#include "Platform/Win32/LastError.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

class SecurityTest : public testing::Test {
protected:
    void TearDown() override { unsetenv("GLIMM_USER_ADMIN"); }

    // Builds an identifier, asks whether the current user belongs to it and frees it again, so
    // callers have nothing to release. Only the first count numbers take part; the unused slots
    // are zero.
    static BOOL Membership(SID_IDENTIFIER_AUTHORITY authority, BYTE count, DWORD first, DWORD second)
    {
        PSID sid = nullptr;
        EXPECT_TRUE(AllocateAndInitializeSid(&authority, count, first, second, 0, 0, 0, 0, 0, 0, &sid));
        // -1 is neither TRUE nor FALSE, so an output that was never written fails either
        // comparison.
        BOOL member = -1;
        EXPECT_TRUE(CheckTokenMembership(nullptr, sid, &member));
        // FreeSid returns null on success.
        EXPECT_EQ(FreeSid(sid), nullptr);
        return member;
    }
};

TEST_F(SecurityTest, AdministratorsMembershipFollowsTheConfiguredUser)
{
    setenv("GLIMM_USER_ADMIN", "1", 1);
    EXPECT_EQ(Membership(SECURITY_NT_AUTHORITY, 2, SECURITY_BUILTIN_DOMAIN_RID, DOMAIN_ALIAS_RID_ADMINS),
              TRUE);
    setenv("GLIMM_USER_ADMIN", "0", 1);
    EXPECT_EQ(Membership(SECURITY_NT_AUTHORITY, 2, SECURITY_BUILTIN_DOMAIN_RID, DOMAIN_ALIAS_RID_ADMINS),
              FALSE);
    // Every user belongs to Users and Everyone.
    EXPECT_EQ(Membership(SECURITY_NT_AUTHORITY, 2, SECURITY_BUILTIN_DOMAIN_RID, DOMAIN_ALIAS_RID_USERS),
              TRUE);
    EXPECT_EQ(Membership(SECURITY_WORLD_SID_AUTHORITY, 1, SECURITY_WORLD_RID, 0), TRUE);
    // The same numbers under another authority or with another count are another group.
    EXPECT_EQ(
        Membership(SECURITY_WORLD_SID_AUTHORITY, 2, SECURITY_BUILTIN_DOMAIN_RID, DOMAIN_ALIAS_RID_USERS),
        FALSE);
    // With a count of 1 the identifier stops at the built-in domain and names no group within it.
    EXPECT_EQ(Membership(SECURITY_NT_AUTHORITY, 1, SECURITY_BUILTIN_DOMAIN_RID, 0), FALSE);
}

TEST_F(SecurityTest, InvalidArgumentsFail)
{
    SID_IDENTIFIER_AUTHORITY authority = SECURITY_NT_AUTHORITY;
    PSID sid = nullptr;
    // The count must be from 1 to 8, the number of slots in the call; 0 and 9 lie just outside.
    EXPECT_FALSE(AllocateAndInitializeSid(&authority, 0, 0, 0, 0, 0, 0, 0, 0, 0, &sid));
    EXPECT_FALSE(AllocateAndInitializeSid(&authority, 9, 0, 0, 0, 0, 0, 0, 0, 0, &sid));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
    EXPECT_EQ(sid, nullptr);

    // A valid identifier is needed here, so that the next call can fail only because of its token
    // handle.
    ASSERT_TRUE(AllocateAndInitializeSid(&authority, 1, 32, 0, 0, 0, 0, 0, 0, 0, &sid));
    BOOL member = FALSE;
    EXPECT_FALSE(CheckTokenMembership(reinterpret_cast<HANDLE>(intptr_t{0x1234}), sid, &member));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
    // A null result pointer and a null identifier are reported as failures too.
    EXPECT_FALSE(CheckTokenMembership(nullptr, sid, nullptr));
    EXPECT_FALSE(CheckTokenMembership(nullptr, nullptr, &member));
    FreeSid(sid);
}

} // namespace
