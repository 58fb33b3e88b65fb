; Grass blades swaying in the wind, lit, fogged by the squared exponential and faded out towards the draw distance.
; c0 (0, 0.5, 1, 2), c1.x time, c4-c7 world view projection, c8 sine series, c10.x phase fix-up,
; c11-c13 wave distort x, y, z, c14-c15 wave direction of x and y, c16 wave speed, c17.w 2 pi,
; c18 lighting wave scale, c19 lighting scale and bias, c20-c21 lightmap scale and offset, c22 fog,
; c23-c26 world view, c37 draw distance fade, c38 ambient colour.
vs.1.1
dcl_position v0
dcl_texcoord0 v7
; Phase of the four waves at this vertex: c14 x v0.x + c15 x v0.y + time x c16.
mul r0, c14, v0.x
mad r0, c15, v0.y, r0
mov r1.x, c1.x
mad r0, c16, r1.x, r0
; Fractional part, lane by lane (two lanes at a time).
frc r1.xy, r0
mov r2.xy, r1
frc r1.xy, r0.zwzw
mov r2.zw, r1.xyxy
; Angle a = (p x c10.x - 0.5) x 2 pi, about -pi..pi.
mul r0, r2, c10.x
add r0, r0, -c0.y
mul r0, r0, c17.w
; Sine series s = a + a^3 c8.x + a^5 c8.y + a^7 c8.z + a^9 c8.w.
mul r1, r0, r0
mul r2, r1, r0
mad r3, r2, c8.x, r0
mul r2, r2, r1
mad r3, r2, c8.y, r3
mul r2, r2, r1
mad r3, r2, c8.z, r3
mul r2, r2, r1
mad r3, r2, c8.w, r3
; Sway along x, y, z, weighted by (1 - v)^2 so the root stays put, and by the blade scale.
dp4 r4.x, r3, c11
dp4 r4.y, r3, c12
dp4 r4.z, r3, c13
add r5.x, c0.z, -v7.y
mul r5.x, r5.x, r5.x
mul r5.x, r5.x, v7.z
mul r4.xyz, r4.xyz, r5.x
add r6.xyz, v0.xyz, r4.xyz
mov r6.w, v0.w
m4x4 oPos, r6, c4
; Colour: bias minus the lighting wave times the scale (x red and blue, z green), times ambient.
dp4 r7.x, r3, c18
mul r8, c19.xzxw, r7.x
add r8, c19.y, -r8
mul oD0.xyz, r8.xyz, c38.xyz
; Lightmap coordinates from the swayed position; y is not flipped.
add r9.xy, r6.xy, -c21.xy
mul r9.xy, r9.xy, c20.xy
add r9.x, c0.z, -r9.x
; Distance from the eye of the unswayed position.
m4x4 r10, v0, c23
dp3 r10.w, r10.xyz, r10.xyz
rsq r10.w, r10.w
rcp r10.w, r10.w
mov oT0, v7
mov oT1.xy, r9.xy
; Squared exponential fog in base 2: 1 / 2^((D x density)^2).
mul r11.x, r10.w, c22.w
mul r11.x, r11.x, r11.x
exp r11.x, r11.x
rcp r11.x, r11.x
mov oFog, r11.x
; Fade over the last 1000 units before the draw distance.
add r5.x, r10.w, -c37.x
mul r5.x, r5.x, c37.y
max r5.x, r5.x, c0.x
min r5.x, r5.x, c0.z
add oD0.w, c0.z, -r5.x
