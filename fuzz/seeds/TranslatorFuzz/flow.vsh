0vs_3_0
dcl_position v0
dcl_position o0
defi i0, 3, 0, 1, 0
mov r0, c0
loop aL, i0
add r0, r0, c[aL]
endloop
if b0
mov o0, r0
else
mov o0, v0
endif
call l1
ret
label l1
mov r1, r0
ret
