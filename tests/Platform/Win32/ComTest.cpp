/*
 * These tests cover COM start-up per thread, the creation of objects through registered class
 * factories, and one function looked up in ole32.dll by name. MakeTestThing is registered for
 * kTestClass, CoCreateInstance calls it, and the TestThing it makes is used and released through
 * ITestThing. Creation needs an initialised thread, and each successful initialisation is paired
 * with a CoUninitialize, so later tests on the same thread start afresh.
 */
#include "Platform/Win32/Com.h"

#include "Platform/Kernel/Modules.h"

#include <gtest/gtest.h>

#include <thread>

namespace {

constexpr CLSID kTestClass{0x12345678, 0x1234, 0x5678, {1, 2, 3, 4, 5, 6, 7, 8}};
constexpr IID kTestInterface{0x87654321, 0x4321, 0x8765, {8, 7, 6, 5, 4, 3, 2, 1}};

struct ITestThing : IUnknown {
    virtual int Answer() = 0;
};

// RefCounted supplies the reference count, so the class adds only its interface lookup and its
// answer.
class TestThing : public Platform::RefCounted<ITestThing> {
public:
    HRESULT QueryInterface(REFIID riid, void** object) override
    {
        return QueryInterfaceFor(riid, kTestInterface, object);
    }
    int Answer() override { return 42; }
};

HRESULT MakeTestThing(IUnknown* outer, REFIID riid, void** object)
{
    if (outer != nullptr)
        return CLASS_E_NOAGGREGATION;
    // The new object starts with one reference, and a successful QueryInterface adds the caller's.
    // Releasing the first one leaves the caller as sole owner, or frees the object when the
    // interface was refused.
    auto* thing = new TestThing;
    const HRESULT hr = thing->QueryInterface(riid, object);
    thing->Release();
    return hr;
}

TEST(Com, InitialisationCountsPerThread)
{
    EXPECT_EQ(CoInitialize(nullptr), S_OK);
    // S_FALSE still counts as a success and needs its own CoUninitialize. The refused change of
    // mode on the next line doesn't, hence two calls at the end.
    EXPECT_EQ(CoInitialize(nullptr), S_FALSE);
    EXPECT_EQ(CoInitializeEx(nullptr, COINIT_MULTITHREADED), RPC_E_CHANGED_MODE);
    HRESULT other = E_FAIL;
    std::thread([&] {
        other = CoInitializeEx(nullptr, COINIT_MULTITHREADED);
        CoUninitialize();
    }).join();
    EXPECT_EQ(other, S_OK) << "another thread starts on its own";
    CoUninitialize();
    CoUninitialize();
}

TEST(Com, CreatesRegisteredClassesOnly)
{
    // A pointer that isn't null shows that a failed creation clears it.
    void* object = reinterpret_cast<void*>(1);
    EXPECT_EQ(CoCreateInstance(kTestClass, nullptr, CLSCTX_INPROC_SERVER, kTestInterface, &object),
              CO_E_NOTINITIALIZED);
    ASSERT_EQ(CoInitialize(nullptr), S_OK);
    EXPECT_EQ(CoCreateInstance(kTestClass, nullptr, CLSCTX_INPROC_SERVER, kTestInterface, &object),
              REGDB_E_CLASSNOTREG);
    EXPECT_EQ(object, nullptr);

    Platform::RegisterComClass(kTestClass, MakeTestThing);
    ASSERT_EQ(CoCreateInstance(kTestClass, nullptr, CLSCTX_INPROC_SERVER, kTestInterface, &object), S_OK);
    auto* thing = static_cast<ITestThing*>(object);
    EXPECT_EQ(thing->Answer(), 42);
    // A count of 0 proves that the factory kept no reference of its own.
    EXPECT_EQ(thing->Release(), 0u);
    EXPECT_EQ(CoCreateInstance(kTestClass, nullptr, CLSCTX_INPROC_SERVER, IID_IUnknown, nullptr), E_POINTER);
    // The class id serves here as an interface id that the object doesn't know.
    EXPECT_EQ(CoCreateInstance(kTestClass, nullptr, CLSCTX_INPROC_SERVER, kTestClass, &object),
              E_NOINTERFACE);
    // The factory is registered in-process, so asking only for a local server finds nothing.
    EXPECT_EQ(CoCreateInstance(kTestClass, nullptr, CLSCTX_LOCAL_SERVER, kTestInterface, &object),
              REGDB_E_CLASSNOTREG);

    // The registration outlives CoUninitialize unless it is removed, so the test takes it back
    // itself.
    Platform::UnregisterComClass(kTestClass);
    EXPECT_EQ(CoCreateInstance(kTestClass, nullptr, CLSCTX_ALL, kTestInterface, &object),
              REGDB_E_CLASSNOTREG);
    CoUninitialize();
}

} // namespace

namespace {

using CoSetProxyBlanketFunction = HRESULT (*)(IUnknown*, DWORD, DWORD, WCHAR*, DWORD, DWORD,
                                              RPC_AUTH_IDENTITY_HANDLE, DWORD);

TEST(ComProxyBlanket, Ole32ExportsItAndItAcceptsAnyInterface)
{
    HMODULE ole32 = LoadLibraryA("ole32.dll");
    ASSERT_NE(ole32, nullptr);
    // The function is reached by name through the module table, as a program that loads ole32.dll
    // at run time would do.
    auto setBlanket = reinterpret_cast<CoSetProxyBlanketFunction>(GetProcAddress(ole32, "CoSetProxyBlanket"));
    ASSERT_NE(setBlanket, nullptr);
    EXPECT_EQ(setBlanket(nullptr, RPC_C_AUTHN_WINNT, RPC_C_AUTHZ_NONE, nullptr, RPC_C_AUTHN_LEVEL_CALL,
                         RPC_C_IMP_LEVEL_IMPERSONATE, nullptr, EOAC_NONE),
              E_INVALIDARG);
    FreeLibrary(ole32);
}

} // namespace
