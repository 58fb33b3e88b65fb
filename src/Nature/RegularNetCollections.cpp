// The units' named node collections of a net.
#include "Engine/Utils/Log/LogPrintf.h"
#include "Nature/NodeCollection.h"
#include "Nature/RegularNet.h"

// Names are not checked for duplicates: a second collection of the same name is made, but
// FindNodeCollection keeps returning the first.
NodeCollection* RegularNet::CreateNodeCollection(const std::string& name)
{
    return AddNodeCollection(name);
}

NodeCollection* RegularNet::FindNodeCollection(const std::string& name) const
{
    for (const std::unique_ptr<NodeCollection>& collection : m_NodeCollections)
        if (collection->GetName() == name)
            return collection.get();
    return nullptr;
}

void RegularNet::AddNodeToCollection(const std::string& name, Node* node)
{
    NodeCollection* collection = FindNodeCollection(name);
    // Collections come into being on first use, so callers need not create them beforehand.
    if (collection == nullptr)
        collection = CreateNodeCollection(name);
    collection->AddNode(node);
}

void RegularNet::AddNodesToCollectionByPosition(float radius, const std::string& name,
                                                const D3DXVECTOR3& centre)
{
    NodeCollection* collection = FindNodeCollection(name);
    // The collection is created even if no node turns out to lie within the radius.
    if (collection == nullptr)
        collection = CreateNodeCollection(name);
    collection->AddNodes(radius, centre);
}

void RegularNet::AddNodesToCollectionByBoundingBox(const std::string& name, const GeomObject* /*object*/)
{
    if (FindNodeCollection(name) == nullptr)
        CreateNodeCollection(name);
    LogPrintf("NodeCollection::AddNodes(GeomObject* _pAreaBoundingBox) not implemented. \n");
}

RegularNet::Node* RegularNet::GetRandomNodeFromCollection(const std::string& name) const
{
    const NodeCollection* collection = FindNodeCollection(name);
    // An unknown name and an empty collection both give null.
    return collection != nullptr ? collection->GetRandomNode() : nullptr;
}

void NodeCollection::AddNodes(float radius, const D3DXVECTOR3& centre)
{
    // GetFlatNodeCount and GetFlatNode only read the list, so it has to be built first.
    m_pOwner->BuildFlatList();
    for (int i = 0; i < m_pOwner->GetFlatNodeCount(); ++i) {
        RegularNet::Node* node = m_pOwner->GetFlatNode(i);
        const D3DXVECTOR3 between = node->GetPosition() - centre;
        // Height counts and the border is included: a node 3 units across and 4 up from the centre
        // is 5 away and is added at radius 5.
        if (D3DXVec3Length(&between) <= radius)
            m_Nodes.push_back(node);
    }
}
