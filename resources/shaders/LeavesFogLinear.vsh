; Leaves bending in the wind, lit by the waves, with linear fog.
; c0 (0, 0.5, 1, 2), c1.x time, c4-c7 world view projection, c8 sine series, c10.x phase fix-up,
; c11-c13 wave distort x, y, z (wind included), c14-c15 wave direction of x and y, c16 wave speed,
; c17.w 2 pi, c20 fog (start, end, 1 / (end - start), density), c21-c24 world view,
; c25.x wave frequency
; c18 lighting wave scale, c19 lighting scale and bias, c26 ambient colour.
vs.1.1
dcl_position v0
dcl_texcoord0 v7
dcl_texcoord1 v8
; Phase of the four waves at this vertex: c14 x p.x + c15 x p.y + time x c16, p = P.xy x frequency.
mul r0.xy, v0.xy, c25.x
mul r1, c14, r0.x
mad r1, c15, r0.y, r1
mov r2.x, c1.x
mad r1, c16, r2.x, r1
; Fractional part, lane by lane (two lanes at a time).
frc r2.xy, r1
mov r3.xy, r2
frc r2.xy, r1.zwzw
mov r3.zw, r2.xyxy
; Angle a = (p x c10.x - 0.5) x 2 pi, about -pi..pi.
mul r1, r3, c10.x
add r1, r1, -c0.y
mul r1, r1, c17.w
; Sine series s = a + a^3 c8.x + a^5 c8.y + a^7 c8.z + a^9 c8.w.
mul r2, r1, r1
mul r4, r2, r1
mad r3, r4, c8.x, r1
mul r4, r4, r2
mad r3, r4, c8.y, r3
mul r4, r4, r2
mad r3, r4, c8.z, r3
mul r4, r4, r2
mad r3, r4, c8.w, r3
; Bend along x, y, z, weighted by (1 - v)^2 so the stem stays put.
dp4 r4.x, r3, c11
dp4 r4.y, r3, c12
dp4 r4.z, r3, c13
add r5.x, c0.z, -v7.y
mul r5.x, r5.x, r5.x
mul r4.xyz, r4.xyz, r5.x
add r6.xyz, v0.xyz, r4.xyz
mov r6.w, v0.w
m4x4 oPos, r6, c4
; Colour: bias minus the lighting wave times the scale (x red and blue, z green), times ambient.
dp4 r7.x, r3, c18
mul r8, c19.xzxw, r7.x
add r8, c19.y, -r8
mul oD0.xyz, r8.xyz, c26.xyz
mov oT0, v7
mov oT1, v8
; Distance from the eye of the unbent vertex.
m4x4 r10, v0, c21
dp3 r10.w, r10.xyz, r10.xyz
rsq r10.w, r10.w
rcp r10.w, r10.w
; Linear fog: (end - distance) / (end - start).
add r11.x, c20.y, -r10.w
mul r11.x, r11.x, c20.z
mov oFog, r11.x
