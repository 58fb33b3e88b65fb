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
    if (found != m_Objects.end())
        m_Objects.erase(found);
}

void CObjectInformationDisplay::ReloadDebugFont()
{
    LoadFromFile(kFontFile);
    m_Text.SetFont(this);
}
