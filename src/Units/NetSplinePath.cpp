/*
 * Runs a surface net search and turns the nodes it finds into spline points.
 */
#include "Units/NetSplinePath.h"

#include "Nature/SurfaceNet.h"
#include "Units/Spline.h"

#include <vector>

bool FindPathToSpline(SurfaceNet& net, RegularNet::Node* start, RegularNet::Node* target, CSpline& spline,
                      bool smooth)
{
    std::vector<RegularNet::Node*> nodes;
    if (!net.FindPath(start, target, nodes, smooth))
        return false;
    // Cleared only after a successful search, so a failed one keeps the old points.
    spline.Clear();
    for (const RegularNet::Node* node : nodes)
        spline.AddPoint(node->GetPosition());
    return true;
}
