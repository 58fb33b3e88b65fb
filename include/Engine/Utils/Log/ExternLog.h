// A log through which outside code prints finished messages into another log.
#pragma once

#include "Engine/Utils/Log/LogFile.h"

class CExternLog : public CLogFile {
public:
    explicit CExternLog(CLog* target) : m_pTarget(target) {}

    // Prints message to the target as plain text: per-cent signs in it are never
    // read as a format. The first three arguments play no part.
    void Print(int a, int b, int c, const char* message);

private:
    CLog* m_pTarget;
};
