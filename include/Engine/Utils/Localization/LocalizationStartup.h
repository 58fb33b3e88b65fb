// Loads the process-wide text table while the program's static objects are
// constructed: each program defines one of these at namespace scope with the id of
// its own "Languages.xml" resource, so every later text is translated from the start.
//
//   static const CLocalizationStartup s_Localization(CLocalization::kRendererResourceId);
#pragma once

#include "Engine/Utils/Localization/Localization.h"

class CLocalizationStartup {
public:
    explicit CLocalizationStartup(int resourceId)
    {
        CLocalization::GetInstance().Init(std::string(), resourceId);
    }
};
