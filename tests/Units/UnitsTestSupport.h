// Small helpers of the Units suite: vectors, and the program log written since a mark.
#pragma once

#include "Engine/Utils/Log/LogPrintf.h"
#include "Platform/D3DX9Math.h"

#include <gtest/gtest.h>

#include <regex>
#include <string>

namespace UnitsTest {

// What the program log received since construction.
class LogMark {
public:
    LogMark() : m_Start(GetProgramLog().GetText().size()) {}
    std::string NewText() const { return GetProgramLog().GetText().substr(m_Start); }
    // NewText without the time stamp in front of each line.
    std::string NewMessages() const
    {
        static const std::regex stamp("^\\d\\d:\\d\\d:\\d\\d:\\d{4} - ", std::regex::multiline);
        return std::regex_replace(NewText(), stamp, "");
    }
    size_t Count(const std::string& line) const
    {
        const std::string text = NewText();
        size_t count = 0;
        for (size_t at = text.find(line); at != std::string::npos; at = text.find(line, at + line.size()))
            ++count;
        return count;
    }

private:
    size_t m_Start;
};

inline float Distance(const D3DXVECTOR3& a, const D3DXVECTOR3& b)
{
    const D3DXVECTOR3 d = b - a;
    return D3DXVec3Length(&d);
}

inline void ExpectNear(const D3DXVECTOR3& actual, const D3DXVECTOR3& expected, float tolerance)
{
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
    EXPECT_NEAR(actual.z, expected.z, tolerance);
}

} // namespace UnitsTest
