-- Pixel shader for tangent-space bump lighting: t0 diffuse map, t1 normal map,
-- optional t2 light map; v0 the packed light vector, v1 the packed half vector.

function BumpPS(SpecularPow, bLight)
    local code = { "ps.1.1\n", "tex t0\n", "tex t1\n" }
    local light = bLight ~= nil and bLight ~= 0 and bLight ~= false
    if light then
        table.insert(code, "tex t2\n")
    end
    table.insert(code, "dp3_sat r1, t1_bx2, v0_bx2\n")
    table.insert(code, "dp3_sat r0, t1_bx2, v1_bx2\n")
    -- The specular power is reached by squaring: 2, 4, 8 (at most three squarings fit
    -- the instruction budget of ps.1.1 next to the lighting).
    local power = 1
    while power * 2 <= (SpecularPow or 0) and power < 8 do
        table.insert(code, "mul r0, r0, r0\n")
        power = power * 2
    end
    table.insert(code, "mul r1, r1, t0\n")
    if light then
        table.insert(code, "mul r1, r1, t2\n")
    end
    table.insert(code, "add r0, r1, r0\n")
    return "<PixelShader><Code><![CDATA[" .. table.concat(code) .. "]]></Code></PixelShader>"
end
