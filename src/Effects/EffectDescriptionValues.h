// The names and values of effect descriptions: device states (spelled as the device
// layer's state table spells them, compared without regard to case), transforms,
// vertex elements, variable references and literal values.
#pragma once

#include "Engine/Effects/Pass.h"

#include <map>
#include <string>

// Upper-case name to value, in byte order of the names.
using NameTable = std::map<std::string, DWORD>;

// "Variable:" (any case) followed by the name, possibly empty.
bool ParseVariableReference(const char* text, std::string& name);
bool EqualsNoCase(const std::string& a, const std::string& b);
std::string ToUpperCase(std::string text);

// The value of the upper-case name; on a miss 0, and the table's names joined by ", "
// are appended to expected.
DWORD LookUpName(const NameTable& table, const std::string& upperName, std::string& expected);
// Each upper-cases a copy of the text; expected is filled on a miss as above.
DWORD LookUpTextureStageState(const std::string& text, std::string& expected);
DWORD LookUpSamplerState(const std::string& text, std::string& expected);
DWORD LookUpRenderState(const std::string& text, std::string& expected);
DWORD LookUpTransform(const std::string& text, std::string& expected);
DWORD LookUpDeclarationType(const std::string& text, std::string& expected);
DWORD LookUpDeclarationUsage(const std::string& text, std::string& expected);
// Bytes of a vertex element type; 0 for types outside the table.
unsigned GetDeclarationTypeSize(DWORD type);

// The 32-bit value of a literal state value; on failure 0 and expected says what
// the state takes.
DWORD ParseTextureStageStateValue(DWORD state, const std::string& text, std::string& expected);
DWORD ParseSamplerStateValue(DWORD state, const std::string& text, std::string& expected);
DWORD ParseRenderStateValue(DWORD state, const std::string& text, std::string& expected);

// "Float4", "Matrix", "MatrixArray", "MatrixArray4x3", "Float4Array" (any case); -1 and
// the list in expected otherwise.
int GetShaderConstantType(const std::string& text, std::string& expected);
// "(x, y, z, w)"; the variable's vector is set when it is undefined or a vector.
bool ParseVector4(const char* text, EffectVariable& variable);
// "%i" of the text; -1 when absent or unreadable.
int ParseIntAttribute(const char* text);
