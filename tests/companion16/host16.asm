; host16: 16-bit Windows test program that loads HaltixDLL and calls one entry point as Rundll.exe does.
;
; Command line: ENTRY [ENVIRONMENT]
;   ENTRY        the entry point's name as the launcher's command line spells it (CallExitWindows);
;                looked up with GetProcAddress and called far with the launcher's four arguments.
;   ENVIRONMENT  optional entries separated by ';' (COMSPEC=C:\COMMAND.COM;PATH=C:\) that replace
;                the task's environment before the library is loaded and copies it.
; Every result is reported with OutputDebugString as one line beginning "host16:"; the exit code is
; 0 when the call was made and came back, otherwise the step that failed.

        cpu     386

MAX_NAME                equ     64
MAX_ENVIRONMENT         equ     128
MAX_MESSAGE             equ     160
SENTINEL_SI             equ     5A5Ah
SENTINEL_DI             equ     0A5A5h

extern  InitTask, WaitEvent, InitApp, LoadLibrary, FreeLibrary, GetProcAddress
extern  GetDOSEnvironment, OutputDebugString

segment _TEXT class=CODE use16

..start:
        call    far InitTask            ; ES:BX = command line text, DI = instance
        test    ax, ax
        jz      near exit_failed_start
        mov     [instance], di
        mov     [command_offset], bx
        mov     [command_selector], es
        push    0
        call    far WaitEvent
        push    word [instance]
        call    far InitApp

        call    ReadCommandLine
        cmp     byte [entry_name], 0
        je      near exit_usage
        cmp     byte [environment_text], 0
        je      .load
        call    ReplaceEnvironment
        jc      near exit_environment

.load:
        push    ds
        push    library_name
        call    far LoadLibrary
        cmp     ax, 32
        jb      near exit_load_failed
        mov     [library], ax

        push    ax
        push    ds
        push    entry_name
        call    far GetProcAddress      ; DX:AX
        mov     cx, dx
        or      cx, ax
        jz      near exit_no_entry
        mov     [entry_offset], ax
        mov     [entry_selector], dx

        call    CallEntryAsLauncher
        call    ReportResult

        push    word [library]
        call    far FreeLibrary
        mov     al, 0
        jmp     exit

exit_failed_start:
        mov     al, 9
        jmp     exit
exit_usage:
        mov     si, text_usage
        mov     al, 1
        jmp     report_and_exit
exit_environment:
        mov     si, text_environment_too_small
        mov     al, 2
        jmp     report_and_exit
exit_load_failed:
        mov     si, text_load_failed
        mov     al, 3
        jmp     report_and_exit
exit_no_entry:
        mov     si, text_no_entry
        mov     al, 4
report_and_exit:
        push    ax
        push    si
        call    StartMessage
        pop     si
        call    AppendText
        mov     si, entry_name
        call    AppendText
        call    SendMessage
        pop     ax
exit:
        mov     ah, 4Ch
        int     21h

; Calls the entry point far, pascal, with HWND 0, our instance, an empty command line and SW_HIDE,
; as the launcher does, and records AX and whether SP, BP, SI, DI and DS came back unchanged.
CallEntryAsLauncher:
        push    bp
        mov     [saved_ds], ds
        mov     [saved_bp], bp
        mov     si, SENTINEL_SI
        mov     di, SENTINEL_DI
        mov     [saved_sp], sp
        push    0                       ; window
        push    word [instance]
        push    ds                      ; command line: empty text
        push    empty_text
        push    0                       ; SW_HIDE
        call    far [entry_address]
        mov     bx, ds                  ; compare with what the callee had to keep
        push    ax
        mov     ax, seg saved_ds
        mov     ds, ax
        pop     ax
        mov     [result], ax
        mov     [returned_ds], bx
        mov     [returned_sp], sp
        mov     [returned_bp], bp
        mov     [returned_si], si
        mov     [returned_di], di
        pop     bp
        ret

ReportResult:
        call    StartMessage
        mov     si, entry_name
        call    AppendText
        mov     si, text_returned
        call    AppendText
        mov     ax, [result]
        call    AppendHex
        mov     si, text_stack_balanced
        mov     ax, [returned_sp]
        cmp     ax, [saved_sp]
        je      .stack
        mov     si, text_stack_off
.stack:
        call    AppendText
        mov     si, text_registers_kept
        mov     ax, [returned_si]
        cmp     ax, SENTINEL_SI
        jne     .changed
        mov     ax, [returned_di]
        cmp     ax, SENTINEL_DI
        jne     .changed
        mov     ax, [returned_bp]
        cmp     ax, [saved_bp]
        jne     .changed
        mov     ax, [returned_ds]
        cmp     ax, [saved_ds]
        je      .registers
.changed:
        mov     si, text_registers_changed
.registers:
        call    AppendText
        jmp     SendMessage

; Splits the command line into entry_name and environment_text (both zero-ended, bounded).
ReadCommandLine:
        push    ds
        pop     es                      ; ES:DI: our buffers
        push    ds
        lds     si, [command_line]
        mov     cl, [si - 1]            ; the text, after its length byte
        xor     ch, ch
        call    SkipBlanks
        mov     di, entry_name
        mov     dx, MAX_NAME - 1
        call    CopyWord
        call    SkipBlanks
        mov     di, environment_text
        mov     dx, MAX_ENVIRONMENT - 1
        call    CopyWord
        pop     ds
        ret

; DS:SI, CX characters left: skips blanks.
SkipBlanks:
        jcxz    .done
        cmp     byte [si], ' '
        je      .skip
        cmp     byte [si], 9
        jne     .done
.skip:
        inc     si
        dec     cx
        jmp     SkipBlanks
.done:
        ret

; Copies from DS:SI (CX left) to ES:DI up to a blank, a CR or DX characters, and zero-ends it.
CopyWord:
        jcxz    .done
        mov     al, [si]
        cmp     al, ' '
        je      .done
        cmp     al, 13
        je      .done
        test    dx, dx
        jz      .done
        stosb
        inc     si
        dec     cx
        dec     dx
        jmp     CopyWord
.done:
        mov     byte [es:di], 0
        ret

; Writes environment_text over the task's environment: ';' becomes the zero between entries, and an
; empty entry ends the list. Carry set when the existing block is too small to hold it.
ReplaceEnvironment:
        call    far GetDOSEnvironment   ; DX:AX
        mov     es, dx
        mov     di, ax
        ; the space available: up to and with the empty entry that ends the current list
        mov     bx, ax
        xor     al, al
        cld
.scan:
        cmp     byte [es:di], 0
        je      .end_of_list
        mov     cx, 0FFFFh
        repne   scasb                   ; past the end of one entry
        jmp     .scan
.end_of_list:
        inc     di
        mov     cx, di
        sub     cx, bx                  ; bytes the list holds now
        mov     si, environment_text
        call    TextLength              ; AX = length
        add     ax, 2                   ; its zero and the empty entry
        cmp     ax, cx
        ja      .too_small
        mov     di, bx
.copy:
        lodsb
        cmp     al, ';'
        jne     .store
        xor     al, al
.store:
        stosb
        test    al, al
        jnz     .copy
        cmp     byte [si - 1], 0        ; the text's own end: close the list
        jne     .copy
        stosb
        clc
        ret
.too_small:
        stc
        ret

; AX = length of the zero-ended text at DS:SI.
TextLength:
        push    si
        xor     ax, ax
.next:
        cmp     byte [si], 0
        je      .done
        inc     si
        inc     ax
        jmp     .next
.done:
        pop     si
        ret

StartMessage:
        push    ds
        pop     es
        mov     di, message
        mov     si, text_prefix
        ; fall through into AppendText

; Appends the zero-ended text at DS:SI to the message at ES:DI, bounded by its size.
AppendText:
.next:
        lodsb
        test    al, al
        jz      .done
        cmp     di, message + MAX_MESSAGE - 1
        jae     .done
        stosb
        jmp     .next
.done:
        mov     byte [es:di], 0
        ret

; Appends AX as four hexadecimal digits.
AppendHex:
        mov     cx, 4
.digit:
        rol     ax, 4
        push    ax
        and     al, 0Fh
        add     al, '0'
        cmp     al, '9'
        jbe     .store
        add     al, 'A' - '9' - 1
.store:
        stosb
        pop     ax
        loop    .digit
        mov     byte [es:di], 0
        ret

SendMessage:
        push    ds
        push    message
        call    far OutputDebugString
        ret

segment _DATA class=DATA use16

        times   16 db 0                 ; reserved for the system: the task's instance header
instance:               dw      0
library:                dw      0
command_line:
command_offset:         dw      0
command_selector:       dw      0
entry_address:
entry_offset:           dw      0
entry_selector:         dw      0
result:                 dw      0
saved_sp:               dw      0
saved_bp:               dw      0
saved_ds:               dw      0
returned_sp:            dw      0
returned_bp:            dw      0
returned_si:            dw      0
returned_di:            dw      0
returned_ds:            dw      0
library_name:           db      "HaltixDLL.dll", 0
empty_text:             db      0
text_prefix:            db      "host16: ", 0
text_usage:             db      "usage: host16 ENTRY [ENVIRONMENT]", 0
text_environment_too_small: db  "the task's environment is too small for ", 0
text_load_failed:       db      "LoadLibrary failed for the call of ", 0
text_no_entry:          db      "GetProcAddress found no entry point ", 0
text_returned:          db      " returned ", 0
text_stack_balanced:    db      ", stack balanced", 0
text_stack_off:         db      ", stack NOT balanced", 0
text_registers_kept:    db      ", registers kept", 0
text_registers_changed: db      ", registers CHANGED", 0
entry_name:             times   MAX_NAME db 0
environment_text:       times   MAX_ENVIRONMENT db 0
message:                times   MAX_MESSAGE db 0
