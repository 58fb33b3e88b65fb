// A net search whose nodes become the control points of a spline: the surface net's
// search into a spline, kept with the units since the spline is theirs.
#pragma once

#include "Nature/RegularNet.h"

class CSpline;
class SurfaceNet;

// False as the net's search answers (not built, a null node, start = target, no way);
// on success the spline holds the positions of the found nodes alone.
bool FindPathToSpline(SurfaceNet& net, RegularNet::Node* start, RegularNet::Node* target, CSpline& spline,
                      bool smooth);
