/*
 * Drops a node together with its duplicate entries and picks entries at random, where a node added
 * twice counts twice.
 */
#include "Nature/NodeCollection.h"

#include "Platform/Win32/Random.h"

#include <utility>

NodeCollection::NodeCollection(std::string name, RegularNet* owner) : m_pOwner(owner), m_Name(std::move(name))
{
}

void NodeCollection::RemoveNode(const RegularNet::Node* node)
{
    std::erase(m_Nodes, node);
}

RegularNet::Node* NodeCollection::GetRandomNode() const
{
    if (m_Nodes.empty())
        return nullptr;
    return m_Nodes[static_cast<size_t>(crt::rand()) % m_Nodes.size()];
}
