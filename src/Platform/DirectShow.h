// DirectShow: the filter graph that plays a music file.
#pragma once

#include "Platform/DirectShow/DirectShowInterfaces.h"
