// The stored settings: one REG_SZ value per field under HKLM\SOFTWARE\Velmora\Haltix95.
#pragma once

// Replaces fields by the values stored; what cannot be read is left as it is.
void LoadSettings();
// Writes every stored field; 1 when the key opened and every write succeeded, else 0.
int SaveSettings();
// Removes the key (not its parent); 1 when it was deleted, else 0.
int DeleteSettings();
