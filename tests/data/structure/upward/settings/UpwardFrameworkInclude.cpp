// A planted fault for the include-direction check: the settings program may use the
// framework's shared adapter queries, but not the framework itself.
#include "D3DApplication/Shared/AdapterMemory.h"
#include "Engine/D3DApplication/D3DApplication.h"
#include "D3DApplication/D3DApplicationPrivate.h"
