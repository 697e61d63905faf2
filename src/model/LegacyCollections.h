#pragma once

class ModelContext;

// Moves each idea's legacy single collection into its collection list and clears the legacy
// field. Run once per launch, after the store is opened. Saves once when at least one idea had
// a legacy collection; a failed save is left to the next save. Returns the number of ideas
// moved.
int migrateLegacyCollections(ModelContext &context);
