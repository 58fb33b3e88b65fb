/*
 * Answers DxDiag queries from the reference device configuration. Provider::Initialize builds a
 * tree of nodes: a root, its container of display devices, and a child for each adapter that is
 * attached to the desktop and not mirroring. GetRootContainer and GetChildContainer wrap a node in
 * a Container, through which the caller lists and reads names and properties. Nodes are shared and
 * constant once built, so a container outlives the provider or parent it came from.
 */
#include "Platform/DxDiag/DxDiag.h"

#include "Platform/D3D9/D3D9Config.h"
#include "Platform/Win32/Com.h"

#include <cstdio>
#include <cwchar>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace Platform::DxDiag {
namespace {

constexpr ULONGLONG kMegabyte = 1024 * 1024;

// One container of the diagnostic tree, in the order the provider lists it.
struct Node {
    // Vectors of pairs keep the order of insertion, which the enumeration by index exposes; a
    // lookup by name walks them.
    std::vector<std::pair<std::wstring, std::shared_ptr<const Node>>> children;
    std::vector<std::pair<std::wstring, std::wstring>> properties;
};

// Each char becomes one wchar_t without code page conversion, so ASCII text comes through
// unchanged.
std::wstring Widen(const std::string& text)
{
    return std::wstring(text.begin(), text.end());
}

std::shared_ptr<const Node> DisplayDevice(const ReferenceAdapterConfig& adapter)
{
    auto device = std::make_shared<Node>();
    char memory[32];
    // The division drops any part of a megabyte: 268435456 bytes become "256 MB".
    std::snprintf(memory, sizeof memory, "%llu MB",
                  static_cast<unsigned long long>(VideoMemoryOf(adapter) / kMegabyte));
    device->properties = {{L"szDescription", Widen(adapter.identifier.Description)},
                          {L"szKeyDeviceID", Widen(PnpDeviceIdOf(adapter))},
                          {L"szDisplayMemoryEnglish", Widen(memory)}};
    return device;
}

std::shared_ptr<const Node> DiagnosticTree()
{
    auto displays = std::make_shared<Node>();
    int number = 0;
    for (const ReferenceAdapterConfig& adapter : GetReferenceDeviceConfig().adapters) {
        // The number advances only for adapters that are listed. If the second of three is
        // mirroring, the children are "0" and "1", so a name is not always the adapter's index in
        // the configuration.
        if (adapter.attachedToDesktop && !adapter.mirroring)
            displays->children.emplace_back(std::to_wstring(number++), DisplayDevice(adapter));
    }
    auto root = std::make_shared<Node>();
    root->children.emplace_back(L"DxDiag_DisplayDevices", std::move(displays));
    return root;
}

HRESULT CopyName(const std::wstring& name, LPWSTR buffer, DWORD size)
{
    if (buffer == nullptr || size == 0)
        return E_INVALIDARG;
    // The size counts characters with the terminating null, so the name "0" needs a buffer of 2. A
    // buffer too small is left untouched.
    if (name.size() >= size)
        return DXDIAG_E_INSUFFICIENT_BUFFER;
    std::wmemcpy(buffer, name.c_str(), name.size() + 1);
    return S_OK;
}

class Container final : public RefCounted<IDxDiagContainer> {
public:
    explicit Container(std::shared_ptr<const Node> node) : m_Node(std::move(node)) {}
    HRESULT QueryInterface(REFIID riid, void** object) override
    {
        return QueryInterfaceFor(riid, IID_IDxDiagContainer, object);
    }
    HRESULT GetNumberOfChildContainers(DWORD* count) override
    {
        if (count == nullptr)
            return E_INVALIDARG;
        *count = static_cast<DWORD>(m_Node->children.size());
        return S_OK;
    }
    HRESULT EnumChildContainerNames(DWORD index, LPWSTR name, DWORD size) override
    {
        if (index >= m_Node->children.size())
            return E_INVALIDARG;
        return CopyName(m_Node->children[index].first, name, size);
    }
    HRESULT GetChildContainer(LPCWSTR name, IDxDiagContainer** child) override
    {
        if (name == nullptr || child == nullptr)
            return E_INVALIDARG;
        *child = nullptr;
        // Names are compared whole and with case, one level at a time; a dotted path is not split.
        // An unknown name leaves the caller's pointer null.
        for (const auto& [childName, node] : m_Node->children) {
            if (childName == name) {
                *child = new Container(node);
                return S_OK;
            }
        }
        return E_INVALIDARG;
    }
    HRESULT GetNumberOfProps(DWORD* count) override
    {
        if (count == nullptr)
            return E_INVALIDARG;
        *count = static_cast<DWORD>(m_Node->properties.size());
        return S_OK;
    }
    HRESULT EnumPropNames(DWORD index, LPWSTR name, DWORD size) override
    {
        if (index >= m_Node->properties.size())
            return E_INVALIDARG;
        return CopyName(m_Node->properties[index].first, name, size);
    }
    // Every property is handed out as a string, the memory size too. The caller owns the BSTR and
    // frees it with VariantClear. VariantInit does not free what the variant held before, and an
    // unknown name leaves the variant as it was.
    HRESULT GetProp(LPCWSTR name, VARIANT* value) override
    {
        if (name == nullptr || value == nullptr)
            return E_INVALIDARG;
        for (const auto& [propertyName, text] : m_Node->properties) {
            if (propertyName == name) {
                VariantInit(value);
                value->vt = VT_BSTR;
                value->bstrVal = SysAllocString(text.c_str());
                return S_OK;
            }
        }
        return E_INVALIDARG;
    }

private:
    std::shared_ptr<const Node> m_Node;
};

class Provider final : public RefCounted<IDxDiagProvider> {
public:
    HRESULT QueryInterface(REFIID riid, void** object) override
    {
        return QueryInterfaceFor(riid, IID_IDxDiagProvider, object);
    }
    HRESULT Initialize(DXDIAG_INIT_PARAMS* params) override
    {
        // Both the structure's size and the header version have to match before a tree is built.
        if (params == nullptr || params->dwSize != sizeof(DXDIAG_INIT_PARAMS) ||
            params->dwDxDiagHeaderVersion != DXDIAG_DX9_SDK_VERSION)
            return E_INVALIDARG;
        // A second call builds a new tree from the current configuration; containers handed out
        // earlier keep the old one.
        m_Root = DiagnosticTree();
        return S_OK;
    }
    HRESULT GetRootContainer(IDxDiagContainer** root) override
    {
        if (root == nullptr)
            return E_INVALIDARG;
        *root = m_Root ? new Container(m_Root) : nullptr;
        // Before a successful Initialize the caller gets a null pointer and E_FAIL.
        return m_Root ? S_OK : E_FAIL;
    }

private:
    std::shared_ptr<const Node> m_Root;
};

} // namespace

bool RegisterDxDiagProvider()
{
    // The static's initializer runs once, even when threads call together, so the class is
    // registered a single time and later calls just return true.
    static const bool registered = [] {
        RegisterComClass(CLSID_DxDiagProvider, [](IUnknown* outer, REFIID riid, void** object) -> HRESULT {
            if (outer != nullptr)
                return CLASS_E_NOAGGREGATION;
            auto* provider = new Provider();
            // On success the caller's reference keeps the provider alive past the Release below;
            // for an unsupported interface that Release ends it.
            const HRESULT hr = provider->QueryInterface(riid, object);
            provider->Release();
            return hr;
        });
        return true;
    }();
    return registered;
}

} // namespace Platform::DxDiag
