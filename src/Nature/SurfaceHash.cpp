/*
 * Folds an object's vertex positions into three words by XOR, one word per axis. OfObject starts
 * from the default seeds and does the walking, and the two Xor overloads do the mixing.
 */
#include "Nature/SurfaceHash.h"

#include "Engine/Scene/GeomObject.h"
#include "Engine/Scene/Mesh.h"
#include "Platform/D3D9.h"

#include <bit>
#include <vector>

void SurfaceHash::Set(uint32_t a, uint32_t b, uint32_t c)
{
    A = a;
    B = b;
    C = c;
}

void SurfaceHash::Xor(const D3DXVECTOR3& position)
{
    A ^= std::bit_cast<uint32_t>(position.x);
    B ^= std::bit_cast<uint32_t>(position.y);
    C ^= std::bit_cast<uint32_t>(position.z);
}

void SurfaceHash::Xor(const SurfaceHash& other)
{
    A ^= other.A;
    B ^= other.B;
    C ^= other.C;
}

SurfaceHash SurfaceHash::OfObject(const GeomObject* object)
{
    SurfaceHash hash;
    if (object == nullptr)
        return hash;
    for (int index = 0; index < object->GetMeshCount(); ++index) {
        if (index > 0) {
            // The first mesh has already been folded in by now; its result is thrown away here.
            hash.Set(0, 0, 0);
            continue;
        }
        const Mesh* mesh = object->GetMesh(index);
        if (mesh == nullptr)
            continue;
        std::vector<D3DXVECTOR3> positions(mesh->GetVertexCount());
        mesh->GetVertices(positions.data(), static_cast<UINT>(positions.size() * sizeof(D3DXVECTOR3)),
                          D3DFVF_XYZ);
        // XOR ignores order, so reordered vertices give the same words, and a position that occurs
        // twice cancels itself out.
        for (const D3DXVECTOR3& position : positions)
            hash.Xor(position);
    }
    return hash;
}
