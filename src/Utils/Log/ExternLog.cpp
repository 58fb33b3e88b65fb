/*
 * Forwards messages through "%s", so percent signs in them stay literal.
 */
#include "Engine/Utils/Log/ExternLog.h"

#include "Engine/Utils/Log/LogPrintf.h"

void CExternLog::Print(int, int, int, const char* message)
{
    LogPrintf(m_pTarget, "%s", message != nullptr ? message : "");
}
