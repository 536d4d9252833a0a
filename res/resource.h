/* Resource identifiers shared by Haltix95.rc and the program: commands, dialogs and their controls. */
#ifndef HALTIX_RESOURCE_H
#define HALTIX_RESOURCE_H

/* Menu and accelerator commands. The nine exit-type commands (10 to 90) are
   also the exit-type codes stored under ExitType. */
#define CMD_SHUTDOWN      10
#define CMD_REBOOT        20
#define CMD_RESTART       30
#define CMD_LOGOFF        40
#define CMD_DOSEXIT       50
#define CMD_STANDBY       60
#define CMD_POWEROFF      70
#define CMD_SCREENSAVER   80
#define CMD_RESTARTSHELL  90
#define CMD_SINGLECLICK   100
#define CMD_ABOUT         120
#define CMD_EXITPROGRAM   130
#define CMD_FORCE         140
#define CMD_EJECT         150
#define CMD_HOTKEY        160
#define CMD_TIMEDEXIT     170
#define CMD_RUNBEFORE     180
#define CMD_BLOCK         190
#define CMD_SHORTCUT      200
#define CMD_CONFIRM       210
#define CMD_HIDEICON      220
#define CMD_SETTINGS      230
#define CMD_WATCH         280   /* Exit When Program Ends... */

/* Dialog templates. */
#define DLG_COUNTDOWN     115

/* Set Hotkey dialog. */
#define DLG_HOTKEY          219
#define IDC_HOTKEY_FRAME    103
#define IDC_HOTKEY_LETTER   241
#define IDC_HOTKEY_USE      242

/* Timed Exit Options dialog and its warning-text dialog. */
#define DLG_TIMEDEXIT              114
#define IDC_TIMED_GROUP            101
#define IDC_TIMED_TIMEOUT_MODE     102
#define IDC_TIMED_AT_MODE          103
#define IDC_TIMED_WARN             105
#define IDC_TIMED_NONE             106
#define IDC_TIMED_TIMEOUT          107
#define IDC_TIMED_AT               108
#define IDC_TIMED_WARN_SECONDS     111
#define IDC_TIMED_WARNING_TEXT     215
#define DLG_WARNINGTEXT            218
#define IDC_WARNINGTEXT_EDIT       216

/* Run before exit dialog. */
#define DLG_RUNBEFORE              217
#define IDC_RUNBEFORE_GROUP        117
#define IDC_RUNBEFORE_ON           214
#define IDC_RUNBEFORE_EDIT1        204
#define IDC_RUNBEFORE_EDIT2        211
#define IDC_RUNBEFORE_EDIT3        212
#define IDC_RUNBEFORE_EDIT4        213
#define IDC_RUNBEFORE_BROWSE1      199
#define IDC_RUNBEFORE_BROWSE2      201
#define IDC_RUNBEFORE_BROWSE3      202
#define IDC_RUNBEFORE_BROWSE4      203

/* Registry dialog. */
#define DLG_REGISTRY              262
#define IDC_REGISTRY_SETTINGS     101   /* group box "Settings" */
#define IDC_REGISTRY_AUTORUNBOX   102   /* group box "Autorun" */
#define IDC_REGISTRY_GENERAL      103   /* group box "General" */
#define IDC_REGISTRY_SAVE         263
#define IDC_REGISTRY_DELETE       264
#define IDC_REGISTRY_AUTORUN      265
#define IDC_REGISTRY_NOCHANGE     269
#define IDC_REGISTRY_NOLOGOFF     271
#define IDC_REGISTRY_NOCLOSE      272

/* Shortcut dialog. */
#define DLG_SHORTCUT              266
#define IDC_SHORTCUT_GROUP        101
#define IDC_SHORTCUT_DESKTOP      267
#define IDC_SHORTCUT_STARTMENU    268

/* About box, its logo and the hand cursor over its links. */
#define DLG_ABOUT                 250
#define IDC_ABOUT_GROUP           251
#define IDC_ABOUT_VERSION         252
#define IDC_ABOUT_MAKER           253
#define IDC_ABOUT_LEGAL           254
#define IDC_ABOUT_EMAILLABEL      255
#define IDC_ABOUT_WEBLABEL        257
#define IDC_ABOUT_EMAIL           258
#define IDC_ABOUT_WEB             259
#define CUR_HAND                  261

/* Controls that the program never addresses (static labels). */
#define IDC_STATIC_TEXT   (-1)

/* Exit when a program ends: the list of other programs' windows. */
#define DLG_WATCH                 290
#define IDC_WATCH_LIST            291

/* Countdown window (template DLG_COUNTDOWN). */
#define IDC_COUNTDOWN_TIME   109
#define IDC_COUNTDOWN_CLOSE  112
#define IDC_COUNTDOWN_ABORT  113
#define IDC_COUNTDOWN_TEXT   116

#endif
