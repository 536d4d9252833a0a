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

/* Dialog templates. */
#define DLG_COUNTDOWN     115

/* Set Hotkey dialog. */
#define DLG_HOTKEY          219
#define IDC_HOTKEY_FRAME    103
#define IDC_HOTKEY_LETTER   241
#define IDC_HOTKEY_USE      242

/* Timed Exit Options dialog and its warning-text dialog. */

/* Run before exit dialog. */

/* Registry dialog. */

/* Shortcut dialog. */

/* About box. */

/* Controls that the program never addresses (static labels). */
#define IDC_STATIC_TEXT   (-1)

/* Countdown window (template DLG_COUNTDOWN). */
#define IDC_COUNTDOWN_TIME   109
#define IDC_COUNTDOWN_CLOSE  112
#define IDC_COUNTDOWN_ABORT  113
#define IDC_COUNTDOWN_TEXT   116

#endif
