; Version resource of HaltixDLL in the 16-bit layout (no type words, 8-bit texts), assembled as raw bytes.
;
; Every block is: WORD total length, WORD value length, zero-ended key, padding to 4 bytes, value,
; then its child blocks, each starting on a 4-byte boundary.

VS_FFI_SIGNATURE        equ     0FEEF04BDh
VS_FFI_STRUCVERSION     equ     00010000h
VS_FFI_FILEFLAGSMASK    equ     0000003Fh
VOS__WINDOWS16          equ     00000001h
VFT_DLL                 equ     00000002h
LANGUAGE_US_ENGLISH     equ     0409h
CODEPAGE_WINDOWS_1252   equ     04E4h

; BLOCK key: opens a block whose children follow until END_BLOCK.
%macro BLOCK 1
        align   4, db 0
%push block
%$start:
        dw      %$end - %$start
        dw      0
        db      %1, 0
        align   4, db 0
%endmacro

%macro END_BLOCK 0
%$end:
%pop
%endmacro

; TEXT key, value: one string entry; its value length counts the closing zero.
%macro TEXT 2
        align   4, db 0
%%start:
        dw      %%end - %%start
        dw      %%end - %%value
        db      %1, 0
        align   4, db 0
%%value:
        db      %2, 0
%%end:
%endmacro

version_info:
        dw      version_info_end - version_info
        dw      fixed_info_end - fixed_info
        db      "VS_VERSION_INFO", 0
        align   4, db 0
fixed_info:
        dd      VS_FFI_SIGNATURE
        dd      VS_FFI_STRUCVERSION
        dd      00010000h, 00000000h    ; file version 1.0.0.0
        dd      00070007h, 00000000h    ; product version 7.7.0.0, as the program's
        dd      VS_FFI_FILEFLAGSMASK
        dd      0                       ; no flags: a release build
        dd      VOS__WINDOWS16
        dd      VFT_DLL
        dd      0                       ; subtype
        dd      0, 0                    ; no date
fixed_info_end:

        BLOCK   "StringFileInfo"
          BLOCK "040904E4"
            TEXT "CompanyName",      "Velmora"
            TEXT "FileDescription",  "Windows Haltix 95 16bit DLL"
            TEXT "FileVersion",      "1.0.0"
            TEXT "InternalName",     "HaltixDLL"
            TEXT "LegalCopyright",   "Copyright (C) Velmora"
            TEXT "OriginalFilename", "HaltixDLL.dll"
            TEXT "ProductName",      "Haltix 95/98"
            TEXT "ProductVersion",   "7.7"
          END_BLOCK
        END_BLOCK

        align   4, db 0
translation:
        dw      translation_end - translation
        dw      0
        db      "VarFileInfo", 0
        align   4, db 0
translation_entry:
        dw      translation_end - translation_entry
        dw      4
        db      "Translation", 0
        align   4, db 0
        dw      LANGUAGE_US_ENGLISH, CODEPAGE_WINDOWS_1252
translation_end:
version_info_end:
