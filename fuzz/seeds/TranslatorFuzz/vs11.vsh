0vs.1.1
dcl_position v0
dcl_texcoord v7
m4x4 oPos, v0, c4
mov oT0, v7
expp r1.y, r0.x
frc r2, r1
mad r3.xyz, r2, c10.x, -c0.y
mov a0.x, r1.x
mov r4, c[a0.x + 12]
mov oFog, r3.x
mov oD0, c38
