#include "Engine/Effects/Map.h"

int Map::CombineWith(Map* /*partner*/)
{
    return 0;
}
