; HaltixDLL: 16-bit entry points that restart Windows or leave it for the MS-DOS command interpreter.
;
; Haltix95 cannot make these two 16-bit calls itself; it starts Rundll.exe on this library, which
; calls CALLEXITWINDOWS or CALLEXITWINDOWSEXEC as a far pascal procedure with its four usual
; arguments (window, instance, command line, show command: 10 bytes, popped by the callee).

        cpu     286

EW_RESTARTWINDOWS       equ     42h
LMEM_FIXED              equ     0
LAUNCHER_ARGUMENT_BYTES equ     10      ; HWND, HINSTANCE, LPSTR, int
MAX_ENVIRONMENT_BYTES   equ     0FFF0h  ; an environment that does not end before this is not copied

; KERNEL and USER, by ordinal (the module definition names the ordinals).
extern  LocalInit, LocalAlloc, GetDOSEnvironment, ExitWindows, ExitWindowsExec

segment _TEXT class=CODE use16

; Library initialisation, called once by the loader with CX = local heap size, DI = instance and
; DS = our data segment; returns AX = 1 to let the library load, 0 to refuse.
..start:
LibraryInit:
        jcxz    .heap_ready
        push    ds                      ; LocalInit(segment, 0 = end of the segment, size)
        push    0
        push    cx
        call    far LocalInit
        test    ax, ax
        jz      .refuse
.heap_ready:
        push    si
        push    di
        call    CopyEnvironment
        pop     di
        pop     si
        mov     ax, 1
        retf
.refuse:
        xor     ax, ax
        retf

; The exit procedure: WEP(reason). Nothing was acquired that the system does not free with the
; library, so it only reports success.
WindowsExitProcedure:
        mov     ax, 1
        retf    2

; CALLEXITWINDOWS: ExitWindows(EW_RESTARTWINDOWS, 0). Returns its BOOL: FALSE when an
; application refused to end the session; when Windows restarts, the call does not return.
CallExitWindows:
        push    0                       ; DWORD return code, high word first
        push    EW_RESTARTWINDOWS
        push    0                       ; reserved
        call    far ExitWindows
        retf    LAUNCHER_ARGUMENT_BYTES

; CALLEXITWINDOWSEXEC: ExitWindowsExec(COMSPEC value, NULL). When the environment has no usable
; COMSPEC entry it returns FALSE without the call: Windows would otherwise leave for MS-DOS with
; no program to run.
CallExitWindowsExec:
        push    ds
        push    si
        push    di
        mov     ax, seg environment_copy
        mov     ds, ax
        call    FindComspec             ; DS:SI = the interpreter's path, or SI = 0
        test    si, si
        jz      .no_interpreter
        push    ds                      ; program to run
        push    si
        push    0                       ; no parameters
        push    0
        call    far ExitWindowsExec
        jmp     .done
.no_interpreter:
        xor     ax, ax
.done:
        pop     di
        pop     si
        pop     ds
        retf    LAUNCHER_ARGUMENT_BYTES

; Copies the environment that the loading task sees into the local heap, so that the entry points
; read the environment as it was when the library was loaded. Leaves environment_copy = 0 when
; there is no environment or no room for it. Expects DS = our data; uses SI, DI.
CopyEnvironment:
        mov     word [environment_copy], 0
        call    far GetDOSEnvironment   ; DX:AX
        mov     cx, dx
        or      cx, ax
        jz      .done
        push    ds
        mov     si, ax
        mov     ds, dx
        call    EnvironmentLength       ; CX = bytes, up to and with the closing empty entry; 0: none
        pop     ds
        jcxz    .done
        push    dx                      ; the environment's selector and offset
        push    si
        push    cx
        push    LMEM_FIXED
        push    cx
        call    far LocalAlloc          ; AX = near pointer, or 0
        pop     cx
        pop     si
        pop     dx
        test    ax, ax
        jz      .done
        mov     [environment_copy], ax
        push    ds
        pop     es
        mov     di, ax
        push    ds
        mov     ds, dx
        cld
        rep     movsb
        pop     ds
.done:
        ret

; CX = length of the environment at DS:SI: its entries with their terminating zeros and the zero of
; the empty entry that ends the list. CX = 0 when no end is found within MAX_ENVIRONMENT_BYTES.
EnvironmentLength:
        push    si
        mov     bx, si
        cld
.entry:
        mov     ax, si
        sub     ax, bx
        cmp     ax, MAX_ENVIRONMENT_BYTES
        jae     .too_long
        lodsb
        test    al, al
        jz      .end_of_list            ; an empty entry ends the list
.rest_of_entry:
        mov     ax, si
        sub     ax, bx
        cmp     ax, MAX_ENVIRONMENT_BYTES
        jae     .too_long
        lodsb
        test    al, al
        jnz     .rest_of_entry
        jmp     .entry
.end_of_list:
        mov     cx, si
        sub     cx, bx
        pop     si
        ret
.too_long:
        xor     cx, cx
        pop     si
        ret

; Finds the first entry of the environment copy that begins with exactly "COMSPEC=" (capitals).
; Returns DS:SI = its value, or SI = 0 when no entry matches or the value is empty. Expects DS = our
; data; uses AX, CX, DI, ES.
FindComspec:
        mov     si, [environment_copy]
        test    si, si
        jz      .not_found
        push    ds
        pop     es
        cld
.entry:
        cmp     byte [si], 0
        je      .not_found              ; the empty entry that ends the list
        mov     ax, si
        mov     di, comspec_prefix
        mov     cx, COMSPEC_PREFIX_LENGTH
        repe    cmpsb
        je      .found
        mov     si, ax                  ; skip the rest of this entry
.skip:
        lodsb
        test    al, al
        jnz     .skip
        jmp     .entry
.found:
        cmp     byte [si], 0
        jne     .done                   ; "COMSPEC=" with no value runs nothing: treat as absent
.not_found:
        xor     si, si
.done:
        ret

global  WindowsExitProcedure, CallExitWindows, CallExitWindowsExec

segment _DATA class=DATA use16

        times   16 db 0                 ; reserved for the system: the instance data header
environment_copy:
        dw      0                       ; near pointer into the local heap, 0 when none
comspec_prefix:
        db      "COMSPEC="
COMSPEC_PREFIX_LENGTH equ $ - comspec_prefix
