-- Vertex shaders for tangent-space bump lighting from one point light.
--
-- Constants the effect binds: c0..c3 world-view-projection matrix (transposed),
-- c4 light position and c5 eye position in world space, c6 = (0.5, 1, 0, 0),
-- c7..c10 inverse world matrix (transposed), which brings both into object space
-- where the tangent frame of the vertex lives.

function VSRegister(Type, Number, Semantics)
    return string.format("<Register Number='%d' Type='%s' Semantics='%s'/>", Number, Type, Semantics)
end

local function Declaration(texCoordCount)
    local parts = { "<Declaration><Stream>" }
    table.insert(parts, VSRegister("Float3", 0, "Position"))
    table.insert(parts, VSRegister("Float3", 0, "Normal"))
    for i = 0, texCoordCount - 1 do
        table.insert(parts, VSRegister("Float2", i, "TexCoord"))
    end
    table.insert(parts, VSRegister("Float3", 0, "Tangent"))
    table.insert(parts, VSRegister("Float3", 0, "Binormal"))
    table.insert(parts, "</Stream></Declaration>")
    return table.concat(parts)
end

-- Transforms the object-space vector in r0 into tangent space, normalises it and packs
-- it into the colour register out (0..1 per component).
local function TangentSpacePacked(out, tangent, binormal)
    return string.format([[
dp3 r1.x, r0, %s
dp3 r1.y, r0, %s
dp3 r1.z, r0, v1
dp3 r1.w, r1, r1
rsq r1.w, r1.w
mul r1.xyz, r1, r1.w
mad %s.xyz, r1, c6.x, c6.x
mov %s.w, c6.y
]], tangent, binormal, out, out)
end

function BumpVS(DiffuseTexCoordIndex, BumpTexCoordIndex, LightTexCoordIndex)
    local highest = math.max(DiffuseTexCoordIndex, BumpTexCoordIndex, LightTexCoordIndex)
    local texCoordCount = highest + 1
    local tangent = "v" .. (2 + texCoordCount)
    local binormal = "v" .. (3 + texCoordCount)

    local code = { "vs.1.1\n", "dcl_position v0\n", "dcl_normal v1\n" }
    for i = 0, texCoordCount - 1 do
        table.insert(code, string.format("dcl_texcoord%d v%d\n", i, 2 + i))
    end
    table.insert(code, "dcl_tangent " .. tangent .. "\n")
    table.insert(code, "dcl_binormal " .. binormal .. "\n")
    table.insert(code, "m4x4 oPos, v0, c0\n")
    -- Light (r5) and eye (r6) positions in object space.
    table.insert(code, "mov r4, c4\nmov r4.w, c6.y\nm4x4 r5, r4, c7\n")
    table.insert(code, "mov r4, c5\nmov r4.w, c6.y\nm4x4 r6, r4, c7\n")
    -- Light vector into oD0.
    table.insert(code, "sub r0, r5, v0\n")
    table.insert(code, TangentSpacePacked("oD0", tangent, binormal))
    -- Half vector between light and eye into oD1.
    table.insert(code, "dp3 r2.w, r0, r0\nrsq r2.w, r2.w\nmul r2.xyz, r0, r2.w\n")
    table.insert(code, "sub r3, r6, v0\ndp3 r3.w, r3, r3\nrsq r3.w, r3.w\nmad r0.xyz, r3, r3.w, r2\n")
    table.insert(code, TangentSpacePacked("oD1", tangent, binormal))
    table.insert(code, string.format("mov oT0.xy, v%d\n", 2 + DiffuseTexCoordIndex))
    table.insert(code, string.format("mov oT1.xy, v%d\n", 2 + BumpTexCoordIndex))
    if LightTexCoordIndex >= 0 then
        table.insert(code, string.format("mov oT2.xy, v%d\n", 2 + LightTexCoordIndex))
    end

    return "<VertexShader>" .. Declaration(texCoordCount) .. "<Code><![CDATA[" .. table.concat(code) ..
               "]]></Code></VertexShader>"
end
