/*
 * Merges the frames of one map with those of a partner map, pair by pair, through CopyTexture. A
 * pair that fails is logged with the differences in mip levels and size that could explain it, and
 * the remaining pairs are still tried.
 */
#include "Engine/Effects/Map.h"

#include "Engine/Graphics/TexelUtils.h"
#include "Engine/Utils/Log/LogPrintf.h"

namespace {

struct LevelShape {
    DWORD levels = 0;
    UINT width = 0;
    UINT height = 0;
};

LevelShape ShapeOf(IDirect3DTexture9* texture)
{
    LevelShape shape;
    shape.levels = texture->GetLevelCount();
    D3DSURFACE_DESC desc{};
    // If the description cannot be read, the size stays 0 by 0 and is logged as such.
    if (SUCCEEDED(texture->GetLevelDesc(0, &desc))) {
        shape.width = desc.Width;
        shape.height = desc.Height;
    }
    return shape;
}

void LogCombineFailure(const std::string& name, const std::string& partnerName, IDirect3DTexture9* frame,
                       IDirect3DTexture9* partnerFrame)
{
    const LevelShape mine = ShapeOf(frame);
    const LevelShape theirs = ShapeOf(partnerFrame);
    LogPrintf("Can't combine two textures: '%s' and '%s'. ", name.c_str(), partnerName.c_str());
    if (mine.levels != theirs.levels)
        LogPrintf("There are have different mipmap levels: %u and %u. ", unsigned(mine.levels),
                  unsigned(theirs.levels));
    if (mine.width != theirs.width || mine.height != theirs.height)
        LogPrintf("There are have different sizes: (%u, %u) and (%u, %u).", mine.width, mine.height,
                  theirs.width, theirs.height);
    LogPrintf("\n");
}

} // namespace

// Returns the number of pairs copied. Maps without frames or with unequal frame counts return 0
// without a log line, so 0 alone does not tell a mismatch from failed copies. The partner must not
// be null.
int Map::CombineWith(Map* partner)
{
    if (m_Frames.empty() || m_Frames.size() != partner->m_Frames.size())
        return 0;
    int copied = 0;
    for (size_t i = 0; i < m_Frames.size(); ++i) {
        if (CopyTexture(m_Frames[i], partner->m_Frames[i]))
            ++copied;
        else
            LogCombineFailure(m_Name, partner->m_Name, m_Frames[i], partner->m_Frames[i]);
    }
    return copied;
}
