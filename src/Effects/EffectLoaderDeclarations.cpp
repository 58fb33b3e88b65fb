// Vertex declarations: Declaration, Stream and Register elements.
#include "EffectLoader.h"

#include "EffectDescriptionValues.h"

#include <tinyxml.h>

void EffectLoader::ReadDeclaration(const TiXmlElement* element)
{
    // The state of the previous declaration is dropped here. The usage counters are cleared per
    // declaration and not per stream, so usage indices run on across streams.
    m_StreamNumber = 0;
    m_VertexElements.clear();
    m_SemanticNames.clear();
    m_UsageCounters.clear();
    m_bDeclarationRead = true;
    for (const TiXmlElement* child = element->FirstChildElement(); child != nullptr;
         child = child->NextSiblingElement())
        if (EqualsNoCase(child->Value(), "Stream"))
            ReadStream(child);
    // Direct3D finds the end of the element array by this entry, so it must stay last; a
    // declaration without registers holds it alone.
    m_VertexElements.push_back(D3DDECL_END());
}

void EffectLoader::ReadStream(const TiXmlElement* element)
{
    // Offsets start again in each stream, while the stream number follows the position of the
    // Stream element, counting empty ones too.
    m_StreamOffset = 0;
    for (const TiXmlElement* child = element->FirstChildElement(); child != nullptr;
         child = child->NextSiblingElement())
        if (EqualsNoCase(child->Value(), "Register"))
            ReadStreamRegister(child);
    ++m_StreamNumber;
}

void EffectLoader::ReadStreamRegister(const TiXmlElement* element)
{
    const char* semantics = element->Attribute("Semantics");
    if (semantics == nullptr) {
        AddMessage("Error in Declaration->Stream->Register->Semantics: empty value\n");
        return;
    }
    const char* numberText = element->Attribute("Number");
    // Number only has to be an integer; the layout follows the order of the Register elements.
    if (ParseIntAttribute(numberText) == -1) {
        AddMessagef("Error in Declaration->Stream->Register->Number: Find %s; Expected Integer\n",
                    numberText != nullptr ? numberText : "");
        return;
    }
    if (!MissingAttribute(element, "Type")) {
        const char* typeText = element->Attribute("Type");
        std::string typeExpected;
        std::string usageExpected;
        const DWORD type = LookUpDeclarationType(typeText, typeExpected);
        const DWORD usage = LookUpDeclarationUsage(semantics, usageExpected);
        // Registers of the same usage are numbered in order: two texture coordinates get usage
        // indices 0 and 1, even in different streams.
        const BYTE usageIndex = m_UsageCounters[static_cast<BYTE>(usage)]++;
        // Success shows in the empty expected text and not in the value, because 0 is also a valid
        // type (FLOAT1) and usage (POSITION).
        if (!typeExpected.empty())
            AddMessagef("Error in Declaration->Stream->Register->Type: Find %s; Expected one of: %s\n",
                        typeText, typeExpected.c_str());
        if (!usageExpected.empty())
            AddMessagef("Error in Declaration->Stream->Register->Semantic: Find %s; Expected one of: %s\n",
                        semantics, usageExpected.c_str());
        if (typeExpected.empty() && usageExpected.empty()) {
            m_VertexElements.push_back({m_StreamNumber, m_StreamOffset, static_cast<BYTE>(type), 0,
                                        static_cast<BYTE>(usage), usageIndex});
            // The next register starts right behind this one: after a FLOAT3 at offset 0 it lies
            // at 12. A refused register leaves the offset alone.
            m_StreamOffset = static_cast<uint16_t>(m_StreamOffset + GetDeclarationTypeSize(type));
        }
    }
    m_SemanticNames.push_back(semantics);
}
