// Walking a scene-graph subtree in the order its copies are made.
#pragma once

#include <vector>

class Object;

// The subtree breadth first: the root, its children in order, their children, ...
std::vector<Object*> ListBreadthFirst(Object* root);
