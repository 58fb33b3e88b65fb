// A named set of nodes of one net, for the units' random destinations. It does not own
// its nodes; the net drops a node from every collection when it destroys the node.
#pragma once

#include "Nature/RegularNet.h"

#include <string>
#include <vector>

class NodeCollection {
public:
    NodeCollection(std::string name, RegularNet* owner);

    void AddNode(RegularNet::Node* node) { m_Nodes.push_back(node); }
    // Every node of the owner's flat list within `radius` (3-D) of the centre, in the
    // list's order; nodes already in the collection are added again.
    void AddNodes(float radius, const D3DXVECTOR3& centre);
    void RemoveNode(const RegularNet::Node* node);
    // Null when empty, else the entry rand() % count.
    RegularNet::Node* GetRandomNode() const;
    std::string GetName() const { return m_Name; }
    RegularNet* GetOwner() const { return m_pOwner; }
    int GetNodeCount() const { return static_cast<int>(m_Nodes.size()); }
    RegularNet::Node* GetNode(int index) const { return m_Nodes[index]; }

private:
    RegularNet* m_pOwner;
    std::string m_Name;
    std::vector<RegularNet::Node*> m_Nodes;
};
