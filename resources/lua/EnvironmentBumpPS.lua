-- Pixel shader for environment-mapped bump: the normal map in t0 turns the eye vector
-- through the rows in t1..t3 and looks the reflection up in the cube map of stage 3.

function EnvironmentBumpPS()
    return "<PixelShader><Code><![CDATA[" ..
               "ps.1.0\n" ..
               "tex t0\n" ..
               "texm3x3pad t1, t0_bx2\n" ..
               "texm3x3pad t2, t0_bx2\n" ..
               "texm3x3vspec t3, t0_bx2\n" ..
               "mul r0, t3, v0.a\n" ..
               "]]></Code></PixelShader>"
end
