-- Vertex shader for environment-mapped bump: passes the bump coordinates and the rows
-- of the tangent-to-world matrix with the eye vector in w, for texm3x3vspec, and the
-- eye vector once more in oT4 for pixel shaders that reflect by hand.
--
-- Constants: c0..c3 world-view-projection matrix (transposed), c5 eye position in
-- world space, c6 = (0.5, 1, 0, 0), c7..c10 world matrix (transposed). The cube maps
-- are looked up in world space.
--
-- The material's variable BumpTexCoordIndex (0 when absent) is the texture coordinate
-- set of the normal map; the declaration holds every set up to it.

function EnvironmentBumpVS(bIsFrensel)
    local fresnel = bIsFrensel ~= nil and bIsFrensel ~= 0 and bIsFrensel ~= false
    local variables = rawget(_G, "Variable")
    local index = type(variables) == "table" and variables.BumpTexCoordIndex or nil
    local bump = math.max(tonumber(index) or 0, 0)
    local tangent = "v" .. (3 + bump)
    local binormal = "v" .. (4 + bump)
    local code = { "vs.1.1\n", "dcl_position v0\n", "dcl_normal v1\n" }
    for i = 0, bump do
        table.insert(code, string.format("dcl_texcoord%d v%d\n", i, 2 + i))
    end
    table.insert(code, "dcl_tangent " .. tangent .. "\n")
    table.insert(code, "dcl_binormal " .. binormal .. "\n")
    table.insert(code, "m4x4 oPos, v0, c0\n")
    table.insert(code, string.format("mov oT0.xy, v%d\n", 2 + bump))
    -- World position, eye vector and tangent frame.
    table.insert(code, "m4x4 r4, v0, c7\nsub r0, c5, r4\n")
    table.insert(code, "m3x3 r5.xyz, " .. tangent .. ", c7\n")
    table.insert(code, "m3x3 r6.xyz, " .. binormal .. ", c7\n")
    table.insert(code, "m3x3 r7.xyz, v1, c7\n")
    for row, component in ipairs({ "x", "y", "z" }) do
        table.insert(code, string.format("mov oT%d.x, r5.%s\n", row, component))
        table.insert(code, string.format("mov oT%d.y, r6.%s\n", row, component))
        table.insert(code, string.format("mov oT%d.z, r7.%s\n", row, component))
        table.insert(code, string.format("mov oT%d.w, r0.%s\n", row, component))
    end
    table.insert(code, "mov oT4, r0\n")
    if fresnel then
        -- Reflection grows towards grazing angles: (1 - N.E)^2 in the diffuse colour.
        table.insert(code, "dp3 r1.w, r0, r0\nrsq r1.w, r1.w\nmul r1.xyz, r0, r1.w\n")
        table.insert(code, "dp3 r7.w, r7, r7\nrsq r7.w, r7.w\nmul r7.xyz, r7, r7.w\n")
        table.insert(code, "dp3 r2.x, r1, r7\nmax r2.x, r2.x, c6.z\nsub r2.x, c6.y, r2.x\nmul r2.x, r2.x, r2.x\n")
        table.insert(code, "mov oD0, r2.x\n")
    else
        table.insert(code, "mov oD0, c6.y\n")
    end
    local registers = { "<Declaration><Stream>", "<Register Number='0' Type='Float3' Semantics='Position'/>",
                        "<Register Number='0' Type='Float3' Semantics='Normal'/>" }
    for i = 0, bump do
        table.insert(registers, string.format("<Register Number='%d' Type='Float2' Semantics='TexCoord'/>", i))
    end
    table.insert(registers, "<Register Number='0' Type='Float3' Semantics='Tangent'/>")
    table.insert(registers, "<Register Number='0' Type='Float3' Semantics='Binormal'/>")
    table.insert(registers, "</Stream></Declaration>")
    return "<VertexShader>" .. table.concat(registers) .. "<Code><![CDATA[" .. table.concat(code) ..
               "]]></Code></VertexShader>"
end
