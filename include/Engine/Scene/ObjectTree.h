// Flattens a scene object and all its descendants into one list, breadth first, for
// tools that look at every object of a sub-tree.
#pragma once

#include <cstddef>
#include <vector>

class Object;

// Appends the object, then the children of every listed entry in their order, until
// every entry has been visited; returns the length of the list. Entries already in the
// list before the call are visited too.
size_t CollectObjectTree(Object* object, std::vector<Object*>& list);
