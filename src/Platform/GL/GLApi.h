// The OpenGL 4.5 core entry points and the S3TC names, from the system's glcorearb.h.
#pragma once

#ifndef GL_GLEXT_PROTOTYPES
#define GL_GLEXT_PROTOTYPES 1
#endif
#include <GL/glcorearb.h>
