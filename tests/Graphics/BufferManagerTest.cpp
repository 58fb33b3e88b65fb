/*
 * Tests the managers that pack many vertex or index ranges into few device buffers. A range is
 * allocated, filled in system memory through GetData, and placed and uploaded later, when its
 * buffer or offset is asked for or Update is called. The tests read the device's buffer back and
 * compare it with counting byte patterns, or look at the Lock and Create calls in the log. Ranges
 * are shared pointers: dropping the last one frees its room. Because asking for a place can
 * trigger the upload, the order of getter calls matters in the tests that count device calls.
 */
#include "support/GraphicsTestDevice.h"

#include "Engine/Graphics/ManagedBuffer.h"

#include <cstring>
#include <numeric>

using namespace GraphicsTest;

namespace {

constexpr DWORD kFvf = D3DFVF_XYZ | D3DFVF_DIFFUSE; // 16-byte vertices
constexpr DWORD kStatic = D3DUSAGE_WRITEONLY;
constexpr DWORD kDynamic = D3DUSAGE_DYNAMIC | D3DUSAGE_WRITEONLY;

using VertexRange = std::shared_ptr<CManagedVertexBuffer>;

class BufferManagerTest : public DeviceLayerTest {
protected:
    static CVertexBufferManager* Vertices() { return CVertexBufferManager::GetInstance(); }
    static CIndexBufferManager* Indices() { return CIndexBufferManager::GetInstance(); }

    // The defaults give a static, shareable range in the default pool. Tests that need another
    // format or pool call the manager directly.
    static VertexRange Allocate(UINT bytes, DWORD usage = kStatic, bool separate = false,
                                const char* name = "Test")
    {
        return Vertices()->Allocate(bytes, kFvf, usage, D3DPOOL_DEFAULT, separate, name);
    }

    // Fills the range with bytes counting up from `first`.
    static void Fill(CManagedVertexBuffer& range, BYTE first)
    {
        // Passing true marks the range as changed, so its next use uploads it, and also resets its
        // bytes in use. A test that limits the upload therefore calls SetBytesInUse after Fill.
        // The pattern wraps after 255.
        BYTE* data = range.GetData(true);
        for (UINT i = 0; i < range.GetSize(); ++i)
            data[i] = static_cast<BYTE>(first + i);
    }

    static std::vector<BYTE> Expected(UINT size, BYTE first)
    {
        std::vector<BYTE> bytes(size);
        for (UINT i = 0; i < size; ++i)
            bytes[i] = static_cast<BYTE>(first + i);
        return bytes;
    }

    // A failed lock gives an empty vector, which makes the comparison with the expected bytes fail
    // instead of reading through a null pointer. The lock is logged like any other, so tests
    // collect their Lock entries before reading back.
    template <typename Buffer> static std::vector<BYTE> Read(Buffer* buffer, UINT offset, UINT size)
    {
        void* data = nullptr;
        if (FAILED(buffer->Lock(offset, size, &data, D3DLOCK_READONLY)))
            return {};
        std::vector<BYTE> bytes(static_cast<BYTE*>(data), static_cast<BYTE*>(data) + size);
        buffer->Unlock();
        return bytes;
    }

    // What the device holds at the range's place.
    static std::vector<BYTE> ReadRange(CManagedVertexBuffer& range)
    {
        // The buffer is fetched first because that call may upload and move the range; the offset
        // then belongs to the buffer returned. The whole range is read, including bytes beyond
        // those in use.
        IDirect3DVertexBuffer9* buffer = range.GetBuffer();
        return buffer ? Read(buffer, range.GetOffset(), range.GetSize()) : std::vector<BYTE>{};
    }
};

TEST_F(BufferManagerTest, RangesOfOneKindShareABufferBackToBack)
{
    VertexRange first = Allocate(1600);
    VertexRange second = Allocate(800);
    Fill(*first, 1);
    Fill(*second, 100);

    ASSERT_NE(first->GetBuffer(), nullptr);
    EXPECT_EQ(first->GetBuffer(), second->GetBuffer());
    EXPECT_EQ(first->GetOffset(), 0u);
    EXPECT_EQ(second->GetOffset(), 1600u);
    // In vertices of 16 bytes: 1600 / 16 = 100 before this range and 800 / 16 = 50 in it.
    EXPECT_EQ(second->GetStartIndex(), 100u);
    EXPECT_EQ(second->GetElementCount(), 50u);
    EXPECT_EQ(ReadRange(*first), Expected(1600, 1));
    EXPECT_EQ(ReadRange(*second), Expected(800, 100));

    // One growth step of 5000 vertices.
    EXPECT_EQ(Vertices()->GetBufferInfoCount(), 1u);
    EXPECT_EQ(Vertices()->GetBufferInfo(0).bytesAllocated, 5000u * 16u);
    EXPECT_EQ(manager->GetVertexBufferMemory(), 5000u * 16u);
    EXPECT_EQ(first->GetName(), "Test");
}

TEST_F(BufferManagerTest, EmptyRangesUploadBesideOthers)
{
    // A mesh without vertices still holds a range: it takes no room and copies nothing.
    VertexRange empty = Allocate(0);
    VertexRange full = Allocate(160);
    Fill(*full, 7);
    ASSERT_NE(empty->GetBuffer(), nullptr);
    EXPECT_EQ(full->GetOffset(), 0u);
    EXPECT_EQ(ReadRange(*full), Expected(160, 7));
}

TEST_F(BufferManagerTest, OnlyEqualFormatUsageAndPoolShare)
{
    VertexRange shared = Allocate(160);
    VertexRange separate = Allocate(160, kStatic, true);
    VertexRange later = Allocate(160);
    VertexRange dynamic = Allocate(160, kDynamic);
    VertexRange system = Vertices()->Allocate(160, kFvf, kStatic, D3DPOOL_SYSTEMMEM, false, "Test");
    VertexRange otherFormat = Vertices()->Allocate(160, D3DFVF_XYZ, kStatic, D3DPOOL_DEFAULT, false, "Test");

    // Six ranges make five records: only `later` joins an existing one, and it finds `shared`
    // although a separate range was allocated in between.
    EXPECT_EQ(Vertices()->GetBufferInfoCount(), 5u);
    EXPECT_EQ(later->GetBuffer(), shared->GetBuffer());
    EXPECT_EQ(later->GetOffset(), 160u);
    EXPECT_NE(separate->GetBuffer(), shared->GetBuffer());
    EXPECT_TRUE(separate->IsSeparate());
    // Three floats for the position and no colour: 12 bytes.
    EXPECT_EQ(otherFormat->GetElementSize(), 12u);
}

TEST_F(BufferManagerTest, IndexRecordsHoldAtMostAMillionIndices)
{
    auto a = Indices()->Allocate(600000 * 2, D3DFMT_INDEX16, kStatic, D3DPOOL_DEFAULT, false, "Test");
    auto b = Indices()->Allocate(400000 * 2, D3DFMT_INDEX16, kStatic, D3DPOOL_DEFAULT, false, "Test");
    EXPECT_EQ(Indices()->GetBufferInfoCount(), 1u);
    // The first two ranges add up to exactly 1000000 indices, which still fits one record. This
    // single index more opens a second record and starts at 0 there.
    auto c = Indices()->Allocate(2, D3DFMT_INDEX16, kStatic, D3DPOOL_DEFAULT, false, "Test");
    EXPECT_EQ(Indices()->GetBufferInfoCount(), 2u);
    EXPECT_EQ(b->GetStartIndex(), 600000u);
    EXPECT_EQ(c->GetStartIndex(), 0u);

    EXPECT_EQ(CIndexBufferManager::GetElementSize(D3DFMT_INDEX32), 4u);
    EXPECT_EQ(CIndexBufferManager::GetElementSize(D3DFMT_INDEX16), 2u);
    EXPECT_EQ(CVertexBufferManager::GetElementSize(kFvf), 16u);
}

TEST_F(BufferManagerTest, WholeStepsAlwaysExceedTheNeed)
{
    // Exactly two steps of 40000 16-bit indices need a third.
    auto range = Indices()->Allocate(2 * 40000 * 2, D3DFMT_INDEX16, kStatic, D3DPOOL_DEFAULT, false, "Test");
    IDirect3DIndexBuffer9* buffer = range->GetBuffer();
    ASSERT_NE(buffer, nullptr);
    D3DINDEXBUFFER_DESC desc{};
    buffer->GetDesc(&desc);
    // The size matches need / step + 1 steps: 80000 / 40000 + 1 = 3, which is 240000 bytes.
    EXPECT_EQ(desc.Size, 3u * 40000u * 2u);
    EXPECT_EQ(desc.Format, D3DFMT_INDEX16);
    EXPECT_EQ(manager->GetIndexBufferMemory(), 3u * 40000u * 2u);
}

TEST_F(BufferManagerTest, ReleasedRangesMakeRoomAndTheRestMoveDown)
{
    VertexRange first = Allocate(320);
    VertexRange second = Allocate(160);
    VertexRange third = Allocate(480);
    Fill(*first, 1);
    Fill(*second, 2);
    Fill(*third, 3);
    EXPECT_EQ(third->GetOffset(), 480u);

    first.reset();
    // Only `second` is marked as changed, yet `third` must move too, from 480 to 160, and be
    // written again from its system copy.
    second->GetData(true);
    EXPECT_EQ(second->GetOffset(), 0u);
    EXPECT_EQ(third->GetOffset(), 160u);
    EXPECT_EQ(ReadRange(*second), Expected(160, 2));
    EXPECT_EQ(ReadRange(*third), Expected(480, 3));
    // What remains is 160 + 480 = 640 bytes, or 40 vertices of 16 bytes.
    EXPECT_EQ(Vertices()->GetBufferInfo(0).bytesNeeded, 640u);
    EXPECT_EQ(Vertices()->GetBufferInfo(0).elementCount, 40u);
}

TEST_F(BufferManagerTest, BytesInUseLimitTheCopyButNotThePlace)
{
    VertexRange first = Allocate(320);
    VertexRange second = Allocate(160);
    Fill(*first, 1);
    Fill(*second, 2);
    // Forces a full upload first, so the device holds the old pattern that the shorter copy below
    // leaves in place.
    ASSERT_EQ(ReadRange(*first), Expected(320, 1));

    Fill(*first, 50);
    // Only the first 32 of the 320 new bytes are copied. The range keeps its full room, so
    // `second` stays at 320.
    first->SetBytesInUse(32);
    EXPECT_EQ(second->GetOffset(), 320u);
    // Expected is the new pattern in the first 32 bytes and the old one in the remaining 288.
    std::vector<BYTE> expected = Expected(320, 1);
    const std::vector<BYTE> front = Expected(32, 50);
    std::copy(front.begin(), front.end(), expected.begin());
    EXPECT_EQ(ReadRange(*first), expected);
    EXPECT_EQ(ReadRange(*second), Expected(160, 2));

    first->GetData(true);
    // Zero stands for no limit: a range filled without SetBytesInUse is uploaded whole.
    EXPECT_EQ(first->GetBytesInUse(), 0u);
}

TEST_F(BufferManagerTest, StaticUploadsLockFromTheFirstChangedRangeToTheEnd)
{
    VertexRange first = Allocate(320);
    VertexRange second = Allocate(160);
    VertexRange third = Allocate(480);
    Fill(*first, 1);
    Fill(*second, 2);
    Fill(*third, 3);
    // Completes the first upload before logging starts, so that only the partial one is recorded.
    ASSERT_NE(first->GetBuffer(), nullptr);

    StartCallLog();
    Fill(*second, 20);
    // The smaller count shortens the copy but not the locked span.
    second->SetBytesInUse(16);
    EXPECT_EQ(second->GetOffset(), 320u);
    // Lock(offset, size, flags): the span covers every range the upload writes.
    const auto locks = CallArgs(D3D9Call::Lock);
    // One lock runs from the start of `second` to the end of `third`: 320 + 160 + 480 = 960 in
    // all, less the 320 before it, is 640 bytes.
    ASSERT_EQ(locks.size(), 1u);
    EXPECT_EQ(locks[0][0], 320u);
    EXPECT_EQ(locks[0][1], 640u);
    EXPECT_EQ(locks[0][2], 0u);
    EXPECT_EQ(ReadRange(*third), Expected(480, 3));
    EXPECT_EQ(ReadRange(*first), Expected(320, 1));

    // Dynamic buffers are written whole with DISCARD.
    VertexRange a = Allocate(64, kDynamic);
    VertexRange b = Allocate(64, kDynamic);
    Fill(*a, 7);
    Fill(*b, 8);
    ASSERT_NE(a->GetBuffer(), nullptr);
    Hooks().ClearCallLog();
    // Only `b` changes, but DISCARD throws away the old contents, so `a` has to be written again
    // as well: 64 + 64 = 128 bytes from offset 0.
    b->GetData(true);
    b->GetBuffer();
    const auto dynamicLocks = CallArgs(D3D9Call::Lock);
    ASSERT_EQ(dynamicLocks.size(), 1u);
    EXPECT_EQ(dynamicLocks[0][0], 0u);
    EXPECT_EQ(dynamicLocks[0][1], 128u);
    EXPECT_EQ(dynamicLocks[0][2], D3DLOCK_DISCARD);
}

TEST_F(BufferManagerTest, DeviceLossRecreatesAndUploadsEveryLiveRange)
{
    VertexRange first = Allocate(320);
    VertexRange second = Allocate(160);
    VertexRange dropped = Allocate(64);
    auto indices = Indices()->Allocate(12, D3DFMT_INDEX16, kStatic, D3DPOOL_DEFAULT, true, "Test");
    Fill(*first, 1);
    Fill(*second, 2);
    ASSERT_NE(first->GetBuffer(), nullptr);
    ASSERT_NE(indices->GetBuffer(), nullptr);
    // Released before the reset, this range must not come back with the others.
    dropped.reset();

    // The reset only succeeds when every default-pool buffer was released.
    ASSERT_TRUE(manager->ResetDevice(&params));
    EXPECT_FALSE(first->IsUploaded());
    EXPECT_EQ(manager->GetVertexBufferMemory(), 0u);
    EXPECT_EQ(manager->GetIndexBufferMemory(), 0u);

    StartCallLog();
    // Reading one range recreates the shared buffer and uploads both, hence the single
    // CreateVertexBuffer below.
    EXPECT_EQ(ReadRange(*second), Expected(160, 2));
    EXPECT_EQ(ReadRange(*first), Expected(320, 1));
    EXPECT_EQ(second->GetOffset(), 320u);
    EXPECT_EQ(Calls(D3D9Call::CreateVertexBuffer), 1u);
    EXPECT_EQ(manager->GetVertexBufferMemory(), 5000u * 16u);
    EXPECT_NE(indices->GetBuffer(), nullptr);
}

TEST_F(BufferManagerTest, FailedGrowthLeavesNoRangeOnTheReleasedBuffer)
{
    VertexRange first = Allocate(320);
    Fill(*first, 1);
    ASSERT_NE(first->GetBuffer(), nullptr);

    // Needs more than the one step the buffer has.
    VertexRange big = Allocate(5000 * 16);
    // 80000 bytes on top of the first 320 exceed the one step of 80000, so the buffer has to be
    // replaced by one of two steps.
    Fill(*big, 9);
    Hooks().FailNext(D3D9Call::CreateVertexBuffer, E_OUTOFMEMORY);
    EXPECT_EQ(big->GetBuffer(), nullptr);
    EXPECT_NE(
        NewLogText().find("FAILED to create buffer: CBufferManager<struct IDirect3DVertexBuffer9 *,unsigned "
                          "long,4294967295,5000>::TBufferInfo::UpdateManagedBuffers (E_OUTOFMEMORY)\n"),
        std::string::npos)
        << NewLogText();
    // The old buffer is given up before the new one is created. When creation fails, `first` has
    // no buffer either and must not count as uploaded.
    EXPECT_FALSE(first->IsUploaded());
    EXPECT_EQ(manager->GetVertexBufferMemory(), 0u);

    // The next use tries again and writes both.
    EXPECT_EQ(ReadRange(*first), Expected(320, 1));
    EXPECT_EQ(ReadRange(*big), Expected(5000 * 16, 9));
    EXPECT_EQ(big->GetOffset(), 320u);
    EXPECT_EQ(manager->GetVertexBufferMemory(), 2u * 5000u * 16u);
}

TEST_F(BufferManagerTest, LockFailureLeavesRangesToUploadLater)
{
    VertexRange range = Allocate(64);
    Fill(*range, 4);
    Hooks().FailNext(D3D9Call::Lock, D3DERR_INVALIDCALL);
    // Update uploads at once, so the armed Lock failure hits here. The range stays marked as not
    // uploaded, and the read below tries again with success.
    range->Update();
    EXPECT_FALSE(range->IsUploaded());
    EXPECT_EQ(ReadRange(*range), Expected(64, 4));
}

class NoStreamOffsetTest : public BufferManagerTest {
protected:
    // Without stream offsets a vertex range cannot start in the middle of a buffer, so sharing has
    // to be turned off.
    void ConfigureDevice(Platform::ReferenceDeviceConfig& config) override
    {
        for (auto& adapter : config.adapters)
            adapter.caps.DevCaps2 &= ~D3DDEVCAPS2_STREAMOFFSET;
    }
};

TEST_F(NoStreamOffsetTest, EveryRangeGetsABufferOfItsOwn)
{
    VertexRange first = Allocate(160);
    VertexRange second = Allocate(160);
    // Sharing is allowed by the argument here and for the vertices, but the missing capability
    // overrides it, for indices too.
    auto index = Indices()->Allocate(12, D3DFMT_INDEX16, kStatic, D3DPOOL_DEFAULT, false, "Test");
    EXPECT_TRUE(first->IsSeparate());
    EXPECT_TRUE(index->IsSeparate());
    EXPECT_EQ(Vertices()->GetBufferInfoCount(), 2u);
    EXPECT_EQ(second->GetOffset(), 0u);
    EXPECT_NE(first->GetBuffer(), second->GetBuffer());
}

} // namespace
