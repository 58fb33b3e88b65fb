-- Vertex shader for environment-mapped bump: passes the bump coordinates and the rows
-- of the tangent-to-object matrix with the eye vector in w, for texm3x3vspec.
--
-- Constants: c0..c3 world-view-projection matrix (transposed), c5 eye position in
-- object space, c6 = (0.5, 1, 0, 0).

function EnvironmentBumpVS(bIsFrensel)
    local fresnel = bIsFrensel ~= nil and bIsFrensel ~= 0 and bIsFrensel ~= false
    local code = {
        "vs.1.1\n",
        "dcl_position v0\n",
        "dcl_normal v1\n",
        "dcl_texcoord0 v2\n",
        "dcl_tangent v3\n",
        "dcl_binormal v4\n",
        "m4x4 oPos, v0, c0\n",
        "mov oT0.xy, v2\n",
        "sub r0, c5, v0\n",
    }
    for row, component in ipairs({ "x", "y", "z" }) do
        table.insert(code, string.format("mov oT%d.x, v3.%s\n", row, component))
        table.insert(code, string.format("mov oT%d.y, v4.%s\n", row, component))
        table.insert(code, string.format("mov oT%d.z, v1.%s\n", row, component))
        table.insert(code, string.format("mov oT%d.w, r0.%s\n", row, component))
    end
    if fresnel then
        -- Reflection grows towards grazing angles: (1 - N.E)^2 in the diffuse alpha.
        table.insert(code, "dp3 r1.w, r0, r0\nrsq r1.w, r1.w\nmul r1.xyz, r0, r1.w\n")
        table.insert(code, "dp3 r2.x, r1, v1\nsub r2.x, c6.y, r2.x\nmul r2.x, r2.x, r2.x\n")
        table.insert(code, "mov oD0, r2.x\n")
    else
        table.insert(code, "mov oD0, c6.y\n")
    end
    local declaration = "<Declaration><Stream>" .. "<Register Number='0' Type='Float3' Semantics='Position'/>" ..
                            "<Register Number='0' Type='Float3' Semantics='Normal'/>" ..
                            "<Register Number='0' Type='Float2' Semantics='TexCoord'/>" ..
                            "<Register Number='0' Type='Float3' Semantics='Tangent'/>" ..
                            "<Register Number='0' Type='Float3' Semantics='Binormal'/>" .. "</Stream></Declaration>"
    return "<VertexShader>" .. declaration .. "<Code><![CDATA[" .. table.concat(code) ..
               "]]></Code></VertexShader>"
end
