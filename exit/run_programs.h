// The programs run, one after the other and waited for, before every exit.
#pragma once

void RunProgramsBeforeExit();
void RunProgram(const char* entry);
// True when the entry contains ".com", ".exe", ".bat", ".pif" or ".cmd" (exactly in this case).
bool HasProgramExtension(const char* entry);
void StartProgramAndWait(const char* entry);
void ShellExecuteAndWait(const char* entry);
