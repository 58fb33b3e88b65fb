// The object-information entry of a geometry object.
//
// The display asks for a name and a position under the same names as the scene node's own
// GetName and GetPosition, with other return types; this base answers those two by
// forwarding to hooks with distinct names, so that the node keeps its own accessors.
#pragma once

#include "Engine/Graphics/ObjectInformation.h"

class GeomObjectInformation : public CObjectInformation {
public:
    std::string GetName() final { return GetInformationName(); }
    D3DXVECTOR3 GetPosition() final { return GetInformationPosition(); }

protected:
    virtual std::string GetInformationName() = 0;
    virtual D3DXVECTOR3 GetInformationPosition() = 0;
};
