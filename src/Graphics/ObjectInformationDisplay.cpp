/*
 * Keeps the list of registered objects and loads the font its text is drawn with. The list holds
 * plain pointers, so an object has to be unregistered before it is destroyed, and removal also
 * keeps the selection in step with the list.
 */
#include "Engine/Graphics/ObjectInformationDisplay.h"

#include <algorithm>

CObjectInformationDisplay::CObjectInformationDisplay()
{
    D3DXMatrixIdentity(&m_View);
    D3DXMatrixIdentity(&m_Projection);
    LoadFromFile(kFontFile);
    m_Text.SetFont(this);
}

void CObjectInformationDisplay::RegisterObjectInformation(CObjectInformation* object)
{
    m_Objects.push_back(object);
}

void CObjectInformationDisplay::UnregisterObjectInformation(CObjectInformation* object)
{
    const auto found = std::find(m_Objects.begin(), m_Objects.end(), object);
    // Removing an object that is not listed changes nothing.
    if (found == m_Objects.end())
        return;
    const int32_t index = static_cast<int32_t>(found - m_Objects.begin());
    m_Objects.erase(found);
    // The selection must not outlive its object, and the index follows the object.
    if (object == m_pSelected || index == m_SelectedIndex) {
        m_pSelected = nullptr;
        m_SelectedIndex = -1;
    } else if (index < m_SelectedIndex) {
        // With entry 5 selected, erasing entry 2 moves the selected object to 4.
        --m_SelectedIndex;
    }
}

void CObjectInformationDisplay::ReloadDebugFont()
{
    LoadFromFile(kFontFile);
    m_Text.SetFont(this);
}
