// Edits of the work contour not yet stored with "s" (model/model.h:
// work_contour_unstored). The exit question and the save question before an
// open ask when there are such edits as well as when the library changed.
#pragma once

// The save questions have something to ask about: a changed, non-empty
// library, or unstored edits.
bool edits_to_save();
// "y" at a save question: unstored edits are stored as "s" would store
// them (into the slot they came from, or a new slot for a traced outline).
// False when the store was refused (its message was shown): the question
// is to be asked again.
bool store_unstored_edits();
