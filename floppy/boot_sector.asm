; The boot sector of the release's floppy image. Left in the drive at a restart, the floppy starts
; the first hard disk: this sector moves itself out of the way, reads the disk's first sector to
; 0:7C00 and, when that sector ends in the boot signature 55 AA, jumps to it with DL = 80h, as the
; BIOS itself would have started it. When the disk cannot be read or its sector is not startable,
; it says what this disk is and waits for a key before it tries again.
;
; Only the jump and the code are ours: release.sh writes bytes 0-2 and 62-511 of this sector over
; the image that mformat made, so the BIOS parameter block that mformat wrote (bytes 3-61: the OEM
; name, the geometry, the serial number and the label) stays as it is.

        bits    16
        cpu     8086

LOADED          equ     7C00h   ; where the BIOS loads a boot sector, and where we load the disk's
MOVED           equ     0600h   ; where this sector runs from, free memory below LOADED
SECTOR_BYTES    equ     512
FIRST_HARD_DISK equ     80h
READ_TRIES      equ     3       ; a disk that is still spinning up may fail the first read
BOOT_SIGNATURE  equ     0AA55h  ; the bytes 55 AA at the end of a startable sector
CODE_START      equ     3Eh     ; the first byte after the extended parameter block

        org     MOVED

        jmp     short start
        nop
        ; The parameter block: mformat's bytes stand here in the image.
        times   CODE_START - ($ - $$) db 0

start:
        cli
        xor     ax, ax
        mov     ss, ax
        mov     sp, LOADED              ; the stack grows down from below the loaded sector
        sti
        mov     ds, ax
        mov     es, ax
        cld
        ; Move out of LOADED, where the hard disk's sector is going, and continue there.
        mov     si, LOADED
        mov     di, MOVED
        mov     cx, SECTOR_BYTES / 2
        rep     movsw
        jmp     0:try_hard_disk

try_hard_disk:
        mov     di, READ_TRIES
.read:
        mov     ax, 0201h               ; read one sector
        mov     bx, LOADED              ; to ES:BX = 0:7C00
        mov     cx, 0001h               ; cylinder 0, sector 1
        mov     dx, FIRST_HARD_DISK     ; head 0
        int     13h
        jnc     .check_signature
        xor     ax, ax                  ; reset the disk before the next try
        mov     dl, FIRST_HARD_DISK
        int     13h
        dec     di
        jnz     .read
        jmp     no_startable_disk
.check_signature:
        cmp     word [LOADED + SECTOR_BYTES - 2], BOOT_SIGNATURE
        jne     no_startable_disk
        mov     dl, FIRST_HARD_DISK     ; the drive the started sector was read from
        jmp     0:LOADED

no_startable_disk:
        mov     si, message
.next_character:
        lodsb
        test    al, al
        jz      .wait_for_key
        mov     ah, 0Eh                 ; write the character as a teletype
        mov     bx, 0007h               ; page 0, light grey
        int     10h
        jmp     .next_character
.wait_for_key:
        xor     ah, ah                  ; wait for a key and take it
        int     16h
        jmp     try_hard_disk

message:
        db      "This is the Haltix95 disk. Remove it and press a key to start the hard disk.", 13, 10, 0

        times   SECTOR_BYTES - 2 - ($ - $$) db 0
        dw      BOOT_SIGNATURE
