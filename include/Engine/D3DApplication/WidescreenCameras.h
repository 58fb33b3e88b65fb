// What the widescreen hot key applies to every object of the main scene: cameras
// take the new aspect ratio; other objects are left alone.
#pragma once

class Object;

void SetCameraAspectRatio(Object* object, float aspectRatio);
