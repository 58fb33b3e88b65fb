/*
 * Keeps each array as a private block: the public SAFEARRAY header as base, with the element type
 * and the owned storage behind it. Creation fills the header and hands out a pointer to it; calls
 * that need the type or end the array's life cast back to the block. Both element copies pass
 * through one bounds check that turns an index into a byte offset. The lock count rises and falls
 * with the access pair and blocks destruction in between.
 */
#include "Platform/Win32/SafeArray.h"

#include <cstddef>
#include <cstring>
#include <memory>

namespace {

constexpr USHORT FADF_HAVEVARTYPE = 0x0080;
constexpr HRESULT DISP_E_BADINDEX = static_cast<HRESULT>(0x8002000Bu);
constexpr HRESULT DISP_E_ARRAYISLOCKED = static_cast<HRESULT>(0x8002000Du);

// Every SAFEARRAY the layer hands out is the header of one of these.
struct ArrayBlock : SAFEARRAY {
    VARTYPE vt = VT_EMPTY;
    // Owns the memory that pvData points to, so deleting the block frees header and elements
    // together.
    std::unique_ptr<std::byte[]> data;
};

ArrayBlock* BlockOf(SAFEARRAY* psa)
{
    // The cast is unchecked: it holds only for headers made by SafeArrayCreateVector, since no
    // other SAFEARRAY has a block around it.
    return static_cast<ArrayBlock*>(psa);
}

ULONG ElementSize(VARTYPE vt)
{
    switch (vt) {
    case VT_I4:
    case VT_UI4:
        return sizeof(LONG);
    case VT_BOOL:
        return sizeof(VARIANT_BOOL);
    default:
        // Zero marks a type that cannot be held; SafeArrayCreateVector turns it into a null
        // result.
        return 0;
    }
}

// The element's byte offset, or false outside the bounds.
bool ElementOffset(const SAFEARRAY& array, const LONG* indices, size_t& offset)
{
    if (indices == nullptr)
        return false;
    // Widened to 64 bits because an index far from a negative lower bound would overflow a LONG.
    // With lower bound 5, index 7 is position 2, which for VT_I4 is byte offset 8.
    const LONGLONG position = static_cast<LONGLONG>(indices[0]) - array.rgsabound[0].lLbound;
    if (position < 0 || position >= static_cast<LONGLONG>(array.rgsabound[0].cElements))
        return false;
    offset = static_cast<size_t>(position) * array.cbElements;
    return true;
}

} // namespace

SAFEARRAY* SafeArrayCreateVector(VARTYPE vt, LONG lLbound, ULONG cElements)
{
    const ULONG size = ElementSize(vt);
    if (size == 0)
        return nullptr;
    auto block = std::make_unique<ArrayBlock>();
    block->vt = vt;
    // This form of make_unique zeroes the bytes, so fresh elements read as 0 or false.
    block->data = std::make_unique<std::byte[]>(static_cast<size_t>(cElements) * size);
    block->cDims = 1;
    block->fFeatures = FADF_HAVEVARTYPE;
    block->cbElements = size;
    block->cLocks = 0;
    block->pvData = block->data.get();
    block->rgsabound[0] = {cElements, lLbound};
    // From here the caller owns the block, until SafeArrayDestroy takes it back.
    return block.release();
}

HRESULT SafeArrayDestroy(SAFEARRAY* psa)
{
    if (psa == nullptr)
        return S_OK;
    if (psa->cLocks != 0)
        return DISP_E_ARRAYISLOCKED;
    // Deleted as an ArrayBlock, because SAFEARRAY has no virtual destructor and the storage would
    // not be released through it.
    delete BlockOf(psa);
    return S_OK;
}

UINT SafeArrayGetDim(SAFEARRAY* psa)
{
    return psa != nullptr ? psa->cDims : 0;
}

HRESULT SafeArrayGetVartype(SAFEARRAY* psa, VARTYPE* pvt)
{
    if (psa == nullptr || pvt == nullptr)
        return E_INVALIDARG;
    *pvt = BlockOf(psa)->vt;
    return S_OK;
}

HRESULT SafeArrayGetLBound(SAFEARRAY* psa, UINT nDim, LONG* plLbound)
{
    if (psa == nullptr || plLbound == nullptr)
        return E_INVALIDARG;
    if (nDim != 1)
        return DISP_E_BADINDEX;
    *plLbound = psa->rgsabound[0].lLbound;
    return S_OK;
}

HRESULT SafeArrayGetUBound(SAFEARRAY* psa, UINT nDim, LONG* plUbound)
{
    if (psa == nullptr || plUbound == nullptr)
        return E_INVALIDARG;
    // Dimensions count from 1, and these arrays have just the one.
    if (nDim != 1)
        return DISP_E_BADINDEX;
    *plUbound =
        static_cast<LONG>(psa->rgsabound[0].lLbound + static_cast<LONGLONG>(psa->rgsabound[0].cElements) - 1);
    return S_OK;
}

HRESULT SafeArrayGetElement(SAFEARRAY* psa, LONG* rgIndices, void* pv)
{
    size_t offset = 0;
    if (psa == nullptr || pv == nullptr)
        return E_INVALIDARG;
    if (!ElementOffset(*psa, rgIndices, offset))
        return DISP_E_BADINDEX;
    std::memcpy(pv, static_cast<const std::byte*>(psa->pvData) + offset, psa->cbElements);
    return S_OK;
}

HRESULT SafeArrayPutElement(SAFEARRAY* psa, LONG* rgIndices, void* pv)
{
    size_t offset = 0;
    if (psa == nullptr || pv == nullptr)
        return E_INVALIDARG;
    if (!ElementOffset(*psa, rgIndices, offset))
        return DISP_E_BADINDEX;
    std::memcpy(static_cast<std::byte*>(psa->pvData) + offset, pv, psa->cbElements);
    return S_OK;
}

HRESULT SafeArrayAccessData(SAFEARRAY* psa, void** ppvData)
{
    if (psa == nullptr || ppvData == nullptr)
        return E_INVALIDARG;
    ++psa->cLocks;
    *ppvData = psa->pvData;
    return S_OK;
}

HRESULT SafeArrayUnaccessData(SAFEARRAY* psa)
{
    if (psa == nullptr)
        return E_INVALIDARG;
    if (psa->cLocks == 0)
        return E_UNEXPECTED;
    --psa->cLocks;
    return S_OK;
}
