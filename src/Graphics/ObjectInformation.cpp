/*
 * Ties registration with the BinaryFont instance to the object's lifetime, from constructor to
 * destructor.
 */
#include "Engine/Graphics/ObjectInformation.h"

#include "Engine/Graphics/ObjectInformationDisplay.h"

CObjectInformation::CObjectInformation()
{
    BinaryFont::GetInstance()->RegisterObjectInformation(this);
}

CObjectInformation::~CObjectInformation()
{
    BinaryFont::GetInstance()->UnregisterObjectInformation(this);
}
