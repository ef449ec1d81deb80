/* The frame files, embedded byte for byte, and a table of their bounds. */
        .section .rodata
        .balign 16
/* The assembler finds the files on its include path (-Wa,-I). */
#define STR_(x) #x
#define STR(x) STR_(x)
#define FRAME(N) \
frame##N##_begin: ; \
        .incbin STR(frame##N.jpg) ; \
frame##N##_end:
FRAME(01)
FRAME(02)
FRAME(03)
FRAME(04)
FRAME(05)
FRAME(06)
FRAME(07)
FRAME(08)
FRAME(09)
FRAME(10)
FRAME(11)
FRAME(12)
FRAME(13)
FRAME(14)
FRAME(15)
FRAME(16)
FRAME(17)
FRAME(18)
FRAME(19)
FRAME(20)
FRAME(21)
FRAME(22)
FRAME(23)
FRAME(24)

        .section .data.rel.ro,"aw",@progbits
        .balign 8
        .globl flatfour_frame_bounds
flatfour_frame_bounds:
#define BOUNDS(N) .quad frame##N##_begin, frame##N##_end
BOUNDS(01)
BOUNDS(02)
BOUNDS(03)
BOUNDS(04)
BOUNDS(05)
BOUNDS(06)
BOUNDS(07)
BOUNDS(08)
BOUNDS(09)
BOUNDS(10)
BOUNDS(11)
BOUNDS(12)
BOUNDS(13)
BOUNDS(14)
BOUNDS(15)
BOUNDS(16)
BOUNDS(17)
BOUNDS(18)
BOUNDS(19)
BOUNDS(20)
BOUNDS(21)
BOUNDS(22)
BOUNDS(23)
BOUNDS(24)

        .section .note.GNU-stack,"",@progbits
