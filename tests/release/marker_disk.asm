; The first sector of the boot check's hard-disk image: it prints a line of its own that tells where
; it was started and with which drive number, so the check sees that the floppy started this sector
; as the BIOS would (at 0:7C00, DL = 80h), and then halts.

        bits    16
        cpu     8086
        org     7C00h

        cli
        xor     ax, ax
        mov     ss, ax
        mov     sp, 7C00h
        sti
        mov     ds, ax
        cld
        mov     [drive], dl
        ; CS:IP as we were entered: 0000:7C00 when the far jump was right.
        mov     [code_segment], cs
        call    here
here:   pop     ax
        sub     ax, here - $$
        mov     [entry_offset], ax
        mov     si, marker
        call    print
        mov     ax, [code_segment]
        call    print_hex_word
        mov     al, ':'
        call    print_character
        mov     ax, [entry_offset]
        call    print_hex_word
        mov     si, drive_text
        call    print
        mov     al, [drive]
        call    print_hex_byte
        mov     si, line_end
        call    print
halt:   hlt
        jmp     halt

print:
        lodsb
        test    al, al
        jz      .done
        call    print_character
        jmp     print
.done:  ret

print_hex_word:
        push    ax
        mov     al, ah
        call    print_hex_byte
        pop     ax
print_hex_byte:
        push    ax
        mov     cl, 4
        shr     al, cl
        call    print_hex_digit
        pop     ax
print_hex_digit:
        and     al, 0Fh
        add     al, '0'
        cmp     al, '9'
        jbe     print_character
        add     al, 'A' - '9' - 1
print_character:
        mov     ah, 0Eh
        mov     bx, 0007h
        int     10h
        ret

marker:         db      "Marker disk started at ", 0
drive_text:     db      " with DL=", 0
line_end:       db      13, 10, 0
drive:          db      0
code_segment:   dw      0
entry_offset:   dw      0

        times   510 - ($ - $$) db 0
        dw      0AA55h
