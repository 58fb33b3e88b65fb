// Picking, selection and the description of the object-information display.
#include "Engine/Graphics/CurrentView.h"
#include "Engine/Graphics/ObjectInformation.h"
#include "Engine/Graphics/ObjectInformationDisplay.h"

#include <algorithm>

namespace {

struct PickHit {
    float distance;
    int32_t index;
};

} // namespace

// A null camera leaves all as it was; a null projection keeps the previous one.
void CObjectInformationDisplay::SetPickCamera(IViewSource* camera, const D3DXMATRIX* projection)
{
    if (camera == nullptr)
        return;
    m_pCamera = camera;
    m_View = camera->GetViewMatrix();
    if (projection != nullptr)
        m_Projection = *projection;
}

// Repeated picks at one pixel step through the objects under it from near to far, then start again
// at the nearest.
void CObjectInformationDisplay::HandleClick(int command, int x, int y)
{
    if (command == kCommandToggleVisibility) {
        if (m_pSelected != nullptr)
            m_pSelected->ToggleVisibility();
        return;
    }
    if (command != kCommandPick)
        return;

    // Another pixel starts a new walk from the nearest hit.
    if (x != m_LastPickX || y != m_LastPickY)
        m_SelectedIndex = -1;
    std::vector<PickHit> hits;
    for (size_t i = 0; i < m_Objects.size(); ++i) {
        CObjectInformation* object = m_Objects[i];
        float distance = 0.0f;
        // Hits at distance zero or behind the viewer do not count.
        if (object->m_bPickable && object->HitTest(x, y, &distance) && distance > 0.0f)
            hits.push_back({distance, static_cast<int32_t>(i)});
    }
    if (hits.empty())
        return;
    // The stable sort keeps list order among equal distances, so repeated clicks meet the same
    // sequence.
    std::stable_sort(hits.begin(), hits.end(),
                     [](const PickHit& a, const PickHit& b) { return a.distance < b.distance; });

    // The entry after the selected one, else the nearest.
    auto candidate = hits.begin();
    // With hits 4, 2 and 7 in depth order, a selected index of 2 leads to 7, and 7 leads back to
    // 4.
    const auto selected = std::find_if(hits.begin(), hits.end(),
                                       [this](const PickHit& hit) { return hit.index == m_SelectedIndex; });
    if (selected != hits.end() && std::next(selected) != hits.end())
        candidate = std::next(selected);

    // Stored even when the object refuses selection, so the next click can move past it.
    m_SelectedIndex = candidate->index;
    CObjectInformation* object = m_Objects[candidate->index];
    // Picking the selected object again deselects it, as happens on the second click over a lone
    // object.
    if (object == m_pSelected) {
        m_pSelected->SetSelectionMarked(false);
        m_pSelected = nullptr;
        return;
    }
    SetSelectedObject(object->CanBeSelected() ? object : nullptr);
    m_LastPickX = x;
    m_LastPickY = y;
}

// The old object is unmarked before the new one is marked, so passing the current selection leaves
// it marked. Null only clears.
void CObjectInformationDisplay::SetSelectedObject(CObjectInformation* object)
{
    if (m_pSelected != nullptr)
        m_pSelected->SetSelectionMarked(false);
    m_pSelected = object;
    if (m_pSelected != nullptr)
        m_pSelected->SetSelectionMarked(true);
}

void CObjectInformationDisplay::ResetPicking()
{
    // Goes through the setter so that the object loses its mark.
    SetSelectedObject(nullptr);
    m_pCamera = nullptr;
    m_SelectedIndex = -1;
    D3DXMatrixIdentity(&m_View);
    D3DXMatrixIdentity(&m_Projection);
    m_LastPickX = 0;
    m_LastPickY = 0;
}

// Without a selection the text stays empty; without a camera the object is described with a null
// position.
void CObjectInformationDisplay::ShowSelectedObject()
{
    m_Text.Clear();
    if (m_pSelected != nullptr)
        m_pSelected->Describe(m_pCamera != nullptr ? m_pCamera->GetPosition() : nullptr);
}
