/*
 * Pairs the project, null included, with a newly created id.
 */
#include "common/ProjectSheetRequest.h"

ProjectSheetRequest ProjectSheetRequest::make(Project *project)
{
    return ProjectSheetRequest{QUuid::createUuid(), project};
}
