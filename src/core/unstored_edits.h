// Edits of the work contour not yet stored with "s": the work contour is
// compared, byte for byte, with the slot or traced outline it was last
// loaded from or stored to. The exit question and the save question before
// an open ask when there are such edits as well as when the library changed.
#pragma once

// Takes the work contour as it is now as the loaded or stored one (called
// after a load from a slot or a traced outline, and after a store).
void remember_work_contour();
// The work contour differs from the one last remembered; an empty work
// contour holds nothing to store.
bool work_contour_unstored();
// The save questions have something to ask about: a changed, non-empty
// library, or unstored edits.
bool edits_to_save();
// "y" at a save question: unstored edits are stored as "s" would store
// them (into the slot they came from, or a new slot for a traced outline).
// False when the store was refused (its message was shown): the question
// is to be asked again.
bool store_unstored_edits();
