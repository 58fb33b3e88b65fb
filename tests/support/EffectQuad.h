// The square the effect tests draw their passes over, facing the viewer (normal -z):
// white, texture coordinates 0..1 across it from the top-left corner on the first three
// sets, tangent +x, binormal +y. A vertex type carries what its declaration reads; the
// members it lacks are left out, and those the quad does not set (blend weights) keep
// the prototype's values.
#pragma once

#include "Platform/D3D9.h"

#include <gtest/gtest.h>

#include <array>

namespace TestSupport {

template <typename Vertex>
void DrawEffectQuad(IDirect3DDevice9* device, float halfWidth, float depth, const Vertex& prototype = {})
{
    // Triangle-strip order: top left, top right, bottom left, bottom right.
    constexpr float kCorners[4][2] = {{-1, 1}, {1, 1}, {-1, -1}, {1, -1}};
    std::array<Vertex, 4> vertices{};
    for (size_t i = 0; i < vertices.size(); ++i) {
        Vertex& v = vertices[i] = prototype;
        const float x = kCorners[i][0], y = kCorners[i][1];
        v.position[0] = x * halfWidth, v.position[1] = y * halfWidth, v.position[2] = depth;
        if constexpr (requires { v.normal; })
            v.normal[2] = -1;
        if constexpr (requires { v.color; })
            v.color = 0xFFFFFFFF;
        if constexpr (requires { v.texcoord0; }) {
            v.texcoord0[0] = v.texcoord1[0] = v.texcoord2[0] = (x + 1) / 2;
            v.texcoord0[1] = v.texcoord1[1] = v.texcoord2[1] = (1 - y) / 2;
        }
        if constexpr (requires { v.tangent; })
            v.tangent[0] = 1, v.binormal[1] = 1;
    }
    ASSERT_EQ(device->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, vertices.data(), sizeof(Vertex)), D3D_OK);
}

} // namespace TestSupport
