#pragma once

#include "sessions/patch_journal.h"

// The journals that earlier releases wrote beside the settings store, settled at start by the one
// rule of the current journal.
namespace quillon::sessions {

// Settles the journals of the first format (one per launch, in the settings store's folder) and
// of the second (one per image name, with the records of the launches that held it, in its
// "journal" folder) whose programs have ended, and deletes what their ZIP launches extracted. A
// journal whose bytes cannot all be given back stays where it is for a later start.
void settleLegacyJournals(PatchJournal::RecoveryReport& report);

} // namespace quillon::sessions
