0vs_3_0
dcl_position v0
dcl_texcoord1 o3.xy
defi i0, 4, 0, 1, 0
defb b0, true
loop aL, i0
mov r0, c[aL + 2]
endloop
if b0
setp_ge p0.x, r0.x, c0.x
(!p0.x) mov o3.xy, v0
endif
