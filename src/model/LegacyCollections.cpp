/*
 * Fetches the ideas that still have a project, edits them in memory, then saves them together.
 */
#include "LegacyCollections.h"

#include "Idea.h"
#include "ModelContext.h"
#include "Project.h"

int migrateLegacyCollections(ModelContext &context)
{
    FetchDescriptor withLegacy;
    withLegacy.predicate = Predicate::isPresent("project");
    const QList<Idea *> ideas = context.fetch<Idea>(withLegacy);
    for (Idea *idea : ideas) {
        Project *legacy = idea->project();
        // toggleCollection would remove a collection already listed, so it is called only when
        // absent.
        if (legacy && !idea->collections().contains(legacy))
            idea->toggleCollection(legacy);
        idea->setProject(nullptr);
    }
    if (!ideas.isEmpty())
        context.save();
    return int(ideas.size());
}
