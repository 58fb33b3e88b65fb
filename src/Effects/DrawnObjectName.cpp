/*
 * Keeps one process-wide pointer; the string is not copied and must outlive its use.
 */
#include "Engine/Effects/DrawnObjectName.h"

namespace {

const std::string*& DrawnObjectName()
{
    static const std::string* name = nullptr;
    return name;
}

} // namespace

void SetDrawnObjectName(const std::string* name)
{
    DrawnObjectName() = name;
}

const std::string* GetDrawnObjectName()
{
    return DrawnObjectName();
}
