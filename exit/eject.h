// Ejection of removable media before the exit, through the VWIN32 device.
#pragma once

#include "platform.h"

// Ejects the medium of every removable and CD-ROM drive from C: on (not before standby or the
// screensaver).
void EjectRemovableMedia();
// Probes drive n (1 = A:) for a medium and ejects it when there is one; never A: or B:.
void EjectDrive(HANDLE vwin32, unsigned drive);
