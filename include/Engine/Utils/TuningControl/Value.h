// One value of a tuning parameter: the defined and the current value and what the
// editor needs to show and change it.
#pragma once

#include "Engine/Utils/TuningControl/LeafInfo.h"

#include <array>
#include <string>
#include <string_view>

namespace Tuning {

class CValue {
public:
    // The absolute difference above which a value counts as changed (2 to the power -23).
    static constexpr float kChangeEpsilon = 1.1920929e-7f;
    // Room for any number the editor shows: "%.10f" of the largest float is 51 characters.
    using TNumberText = std::array<char, 64>;

    CValue(float value, const CLeafInfo* info, bool namedAllowed);

    // Sets value and keeps it inside the leaf's range and type.
    void Set(float x);
    void Clamp();

    float GetValue() const { return m_value; }
    float GetSavedValue() const { return m_savedValue; }
    int32_t AsInt() const;
    bool AsBool() const;
    // The address of the current value; the caller is taken to read it from now on.
    float* GetValueAddress();
    bool WasRead() const { return m_wasRead; }
    void SetWasRead() { m_wasRead = true; }

    bool HasChanged() const;
    // Whether x lies within half the display precision of the current value.
    bool IsNear(float x) const;
    // The first named value near the current value, or -1.
    int FindNamedIndex() const;
    bool SetNamedMode(bool on);
    bool IsNamedMode() const { return m_namedMode; }

    void AppendChar(char c) { m_typedText += c; }
    const std::string& GetTypedText() const { return m_typedText; }
    // Applies the typed number; true only when the whole text was one number.
    bool ApplyTypedText();
    // The text the editor shows.
    std::string GetText() const;
    // The same text without allocating: a view of the typed text, the named value's
    // name or a fixed word, or the number written into `number`. Valid while this value
    // and `number` are unchanged.
    std::string_view GetText(TNumberText& number) const;
    // The value as "%.10f".
    std::string GetPlainText() const;
    std::string_view GetPlainText(TNumberText& number) const;

    const CLeafInfo* GetInfo() const { return m_info; }
    void SetInfo(const CLeafInfo* info) { m_info = info; }

private:
    float HalfPrecision() const;

    float m_savedValue;
    float m_value;
    bool m_wasRead = false;
    const CLeafInfo* m_info;
    bool m_namedMode = false;
    bool m_namedAllowed;
    std::string m_typedText;
};

} // namespace Tuning
