-- Pixel shader for tangent-space bump lighting: t0 diffuse map, t1 normal map,
-- optional t2 light map; v0 the packed light vector, v1 the packed half vector;
-- c0 the light's diffuse and c1 its specular colour (both already times the material's).

function BumpPS(SpecularPow, bLight)
    local code = { "ps.1.1\n", "tex t0\n", "tex t1\n" }
    local light = bLight ~= nil and bLight ~= 0 and bLight ~= false
    if light then
        table.insert(code, "tex t2\n")
    end
    table.insert(code, "dp3_sat r1, t1_bx2, v0_bx2\n")
    table.insert(code, "dp3_sat r0, t1_bx2, v1_bx2\n")
    -- The specular power is reached by squaring: 2, 4, 8. ps.1.1 runs at most eight
    -- arithmetic instructions: five go to the lighting (six with the light map), the
    -- rest may square.
    local squarings = light and 2 or 3
    local power = 1
    while power * 2 <= (SpecularPow or 0) and squarings > 0 do
        squarings = squarings - 1
        table.insert(code, "mul r0, r0, r0\n")
        power = power * 2
    end
    table.insert(code, "mul r1, r1, t0\n")
    if light then
        table.insert(code, "mul r1, r1, t2\n")
    end
    table.insert(code, "mul r1, r1, c0\n")
    table.insert(code, "mad r0, r0, c1, r1\n")
    return "<PixelShader><Code><![CDATA[" .. table.concat(code) .. "]]></Code></PixelShader>"
end
