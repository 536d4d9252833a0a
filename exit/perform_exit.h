// Carrying out the current exit type with its pre-steps.
#pragma once

// Does nothing while a timed exit is armed or while another exit is being performed (its question
// is up, its programs run); otherwise asks (Confirm), runs the programs, closes
// applications (Force), ejects media, drops Block Shutdown and performs the exit type's action.
void PerformExit();

// True while no timed exit or watch may be armed: an exit is past its question and is being
// performed (its programs run, its box is up), so an exit armed now would be a second one.
bool ArmingRefused();
