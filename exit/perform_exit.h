// Carrying out the current exit type with its pre-steps.
#pragma once

// Does nothing while a timed exit is armed or while another exit is being performed (its question
// is up, its programs run); otherwise asks (Confirm), runs the programs, closes
// applications (Force), ejects media, drops Block Shutdown and performs the exit type's action.
void PerformExit();

// The exit of a timed exit or watch that has come due (and been stopped). While another exit's
// question is up it waits for that answer and this returns false: Yes performs the one exit for
// both, No lets the due exit ask its own question right after. Otherwise as PerformExit, true.
bool PerformDueExit();

// True while no timed exit or watch may be armed: an exit is past its question and is being
// performed (its programs run, its box is up), so an exit armed now would be a second one; and
// once the session has ended.
bool ArmingRefused();

// The session ends (WM_ENDSESSION with TRUE): from now on no exit starts, not even one whose
// question is up or whose programs run, and nothing is armed.
void RefuseExitsAtSessionEnd();
